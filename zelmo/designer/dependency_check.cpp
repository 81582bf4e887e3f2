// The dialog-page consistency check over the texts of sections D, A and Q.
#include "zelmo/designer/dependency_check.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelmo::designer {
namespace {

using language::formating::splitPart;
using namespace Qt::StringLiterals;

enum Message {
  kTitle = 77, kPartsOk = 78, kValuesOk = 79, kTable = 80, kItem = 97, kBadD = 135, kNoPages = 136,
  kArityHead = 137, kArityTail = 138, kNotRightType = 140, kNotOk = 142, kSourceEnd = 149,
  kTableMissing = 150, kValueCount = 151, kUnmatched = 152, kFromA = 153, kSourceType = 155,
  kInEndOf = 156, kSourceNotOk = 157,
};

bool isItem(const TokenRow& row) { return row.isEmpty() || !row.front().toUpper().startsWith(u"FM"); }

bool isIntegerToken(const QString& token) {
  static const QRegularExpression integer(u"^i[+-]?\\d+$"_s);
  return integer.match(token).hasMatch();
}

constexpr int kImageType = static_cast<int>(ItemKind::Image);
constexpr int kHiddenItemPage = -1;  // an item on no page

bool isValidTypeCode(int code) { return (code >= 1 && code <= 5) || (code >= 7 && code <= 9) || code == kImageType; }

// An image's source: the key of its picture, a whole number that fits the picture index.
bool isBitmapKey(const QString& source) {
  static const QRegularExpression digits(u"^[0-9]+$"_s);
  bool fits = false;
  source.toInt(&fits);
  return fits && digits.match(source).hasMatch();
}

// The value type Q must leave for an item type; nullopt repeats the item before it.
std::optional<QString> expectedType(int typeCode) {
  switch (typeCode) {
    case 1: case 4: case 7: return u"Integer"_s;
    case 2: case 5: case 8: case 9: return u"String"_s;  // the values of type 9 are Strings
    case 3: return u"Double"_s;
    default: return std::nullopt;
  }
}

class Check {
 public:
  Check(const CheckServices& services) : services_(services) {}

  void line(const QString& text) { outcome.report += text + u'\n'; }
  QString text(int number) const { return services_.message(number); }

  void checkParts(const TokenRows& dRows, const TokenRows& aRows);
  void checkValues(const TokenRows& aRows, const QString& q);

  CheckOutcome outcome;
  bool valuesStopped = false;

 private:
  void checkItem(const TokenRow& row, int rowNumber, int pageCount);
  const CheckServices& services_;
};

void Check::checkParts(const TokenRows& dRows, const TokenRows& aRows) {
  // D names the pages in one row; the items may stand on the pages the designer shows for it.
  if (dRows.size() == 1) {
    const int pageCount = designerPageCount(dRows);
    for (qsizetype r = 0; r < aRows.size(); ++r) {
      if (isItem(aRows[r]) && aRows[r].size() != DialogItem::TokenCount) {
        line(text(kArityHead) + QString::number(r + 1) + u' ' + text(kArityTail));
        outcome.arityProblem = true;
      }
    }
    if (outcome.report.isEmpty()) {
      for (qsizetype r = 0; r < aRows.size(); ++r)
        if (isItem(aRows[r])) checkItem(aRows[r], int(r + 1), pageCount);
    }
  } else {
    if (dRows.size() > 2) line(text(kBadD));
    line(text(kNoPages));
  }
  outcome.partsProblem = !outcome.report.isEmpty();
}

void Check::checkItem(const TokenRow& row, int rowNumber, int pageCount) {
  const auto pair = [&](int first, int second) {
    line(text(first) + u' ' + QString::number(rowNumber) + u' ' + text(second));
  };
  struct Position {
    int first;  // the message naming the parameter
    std::function<bool(int)> valueOk;
  };
  const Position positions[] = {
      {139, [&](int v) { return v == 0 || services_.isUserPrompt(v); }},  // 0: no caption
      {143, [&](int v) { return v == kHiddenItemPage || (v >= 0 && v <= pageCount); }},
      {144, [](int v) { return v >= 0; }},
      {145, [](int v) { return v >= 0; }},
      {146, [](int v) { return v >= 0; }},
      {147, [](int v) { return v >= 0; }},
      {148, isValidTypeCode},
  };
  for (int p = 0; p < DialogItem::Source; ++p) {
    const Position& position = positions[p];
    if (!isIntegerToken(row[p])) {
      pair(position.first, kNotRightType);
      continue;
    }
    const std::optional<int> value = tokenNumber(row[p]);  // beyond 16 bits: not OK
    if (!value || !position.valueOk(*value)) pair(p == 0 ? 141 : position.first, kNotOk);
  }
  const QString& source = row[DialogItem::Source];
  if (!source.startsWith(u's')) {
    pair(kSourceEnd, kSourceType);
    return;
  }
  const int type = tokenNumber(row[DialogItem::Type]).value_or(0);
  const QString name = source.mid(1);
  if (type == 2 || type == 5) {
    if (!services_.isKnownTable(name)) {
      const QString tableLine = text(kTable) + u' ' + name + u' ' + text(kInEndOf) + u' ' +
                                QString::number(rowNumber) + u' ' + text(kTableMissing);
      line(tableLine);
      outcome.tableReport += tableLine + u'\n';
      outcome.tableProblem = true;
    }
  } else if (type == kImageType ? !isBitmapKey(name) : name != u"None") {
    pair(kSourceEnd, kSourceNotOk);
  }
}

void Check::checkValues(const TokenRows& aRows, const QString& q) {
  const QRun run = services_.runQ(splitPart(q, u"Q"_s, true));
  outcome.itemValues = run.stack;
  if (!run.ranThrough) {
    valuesStopped = true;
    return;
  }
  // What each item's place in Q takes, last item first. A picture shows no value: its place,
  // where it has one, takes whatever stands there.
  struct Place {
    std::optional<QString> type;  // nullopt: a picture
    int row;                      // the item's row in A
  };
  QList<Place> places;
  QString following;
  for (qsizetype r = aRows.size() - 1; r >= 0; --r) {
    const TokenRow& row = aRows[r];
    if (!isItem(row)) continue;
    const int code = row.size() > DialogItem::Type ? tokenNumber(row[DialogItem::Type]).value_or(0) : 0;
    if (code == kImageType) {
      places.append({std::nullopt, int(r + 1)});
      continue;
    }
    following = expectedType(code).value_or(following);
    places.append({following, int(r + 1)});
  }
  // The designer writes no value for pictures behind every other item, unless they hold one:
  // Q may leave those out, the last first.
  const qsizetype trailingPictures =
      std::find_if(places.cbegin(), places.cend(), [](const Place& p) { return p.type.has_value(); }) - places.cbegin();
  const qsizetype count = run.stack.size();
  // A value too many is as wrong as one too few.
  if (count < places.size() - trailingPictures || count > places.size()) {
    outcome.report = text(kValueCount) + u'\n';
    outcome.valuesProblem = true;
    return;
  }
  const qsizetype withoutPlace = places.size() - count;
  for (qsizetype k = 0; k < count; ++k) {
    const Place& place = places[withoutPlace + k];
    const QString& actual = run.stack[k].type;
    if (!place.type || actual == *place.type || actual == *place.type + u'R') continue;
    line(text(kItem) + u' ' + QString::number(k + 1) + u' ' + text(kUnmatched) + u' ' + QString::number(place.row) +
         u' ' + text(kFromA));
    outcome.valuesProblem = true;
  }
}

}  // namespace

CheckOutcome checkDependencies(const QString& d, const QString& a, const QString& q, CheckMode mode,
                               bool quietOnSuccess, bool silent, const CheckServices& services) {
  Check check(services);
  const TokenRows aRows = splitPart(a, u"A"_s, true);
  if (mode != CheckMode::DQ) check.checkParts(splitPart(d, u"D"_s, true), aRows);
  CheckOutcome& outcome = check.outcome;
  const bool evaluate = silent ? !outcome.arityProblem : !outcome.partsProblem;
  if (mode != CheckMode::AD && evaluate) check.checkValues(aRows, q);

  if (silent) {
    outcome.passed = !outcome.arityProblem;
    if (outcome.arityProblem) outcome.box = outcome.report;
    else if (outcome.tableProblem) outcome.box = outcome.tableReport;
    return outcome;
  }
  outcome.passed = !outcome.partsProblem && !outcome.valuesProblem;
  if (!outcome.passed) {
    outcome.box = outcome.report;
  } else if (!quietOnSuccess && !check.valuesStopped && mode != CheckMode::DQ) {
    outcome.box = mode == CheckMode::AD ? check.text(kPartsOk) : check.text(kPartsOk) + u'\n' + check.text(kValuesOk);
  }
  return outcome;
}

}  // namespace zelmo::designer
