// Splitting rule parts into rows of tokens: one pass to normalise, one pass to cut, no
// allocation besides the tokens and rows themselves.
#include "zelmo/language/token_rows.h"

#include <algorithm>
#include <vector>
#include <utility>

namespace zelmo::language {

TokenLetter tokenLetter(QStringView token) {
  if (token.isEmpty()) return TokenLetter::Empty;
  switch (token.front().unicode()) {
    case u'i': return TokenLetter::Integer;
    case u'l': return TokenLetter::Length;
    case u'd': return TokenLetter::Double;
    case u's': return TokenLetter::String;
    case u'p': return TokenLetter::Prompt;
    case u'c': return TokenLetter::Class;
    case u'f': return TokenLetter::Function;
    case u'r': return TokenLetter::Comment;
    default: return TokenLetter::Invalid;
  }
}

QStringView writtenToken(QStringView token) {
  // Only a quoted string holds blanks, and the split ends it with one.
  return token.endsWith(u' ') ? token.chopped(1) : token;
}

bool isControlToken(QStringView token) {
  if (token.size() < 6 || token.size() > 9) return false;
  // Every function token is a candidate: most are told apart by the letter after the "f".
  if ((token[1].unicode() | 0x20) != u'c') return false;
  return token.compare(u"FCT_IF", Qt::CaseInsensitive) == 0 ||
         token.compare(u"FCT_ELSE", Qt::CaseInsensitive) == 0 ||
         token.compare(u"FCT_ENDIF", Qt::CaseInsensitive) == 0;
}

namespace {

// How the scanner treats the text: the splitting's normalised text is cut at blanks alone and
// a closed string keeps its closing blank; an editor text is cut at every blank and line
// break and a span ends with the closing quote.
enum class ScanMode { Normalised, Editor };

template <ScanMode mode>
constexpr bool isSeparator(char16_t c) {
  if constexpr (mode == ScanMode::Normalised) return c == u' ';
  else return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Calls visit(first, length) for every token of [begin, end) in order.
template <ScanMode mode, typename Visit>
void scanTokens(const char16_t* begin, const char16_t* end, Visit&& visit) {
  const char16_t* p = begin;
  while (true) {
    while (p != end && isSeparator<mode>(*p)) ++p;
    if (p == end) return;
    const char16_t* start = p;
    if ((*p == u's' || *p == u'S') && end - p > 1 && p[1] == u'"') {
      const char16_t* quote = p + 2;
      while (true) {
        quote = std::find(quote, end, u'"');
        if (quote == end) {  // unterminated: the rest of the text
          visit(start, end - start);
          return;
        }
        if (quote + 1 == end) {
          // Only an editor text can end on the quote; the normalised one ends on a blank.
          visit(start, end - start);
          return;
        }
        if (isSeparator<mode>(quote[1])) break;
        ++quote;
      }
      const qsizetype length = quote - start + (mode == ScanMode::Normalised ? 2 : 1);
      visit(start, length);
      p = quote + 1;  // the closing blank may also open the next string
      continue;
    }
    while (p != end && !isSeparator<mode>(*p)) ++p;
    visit(start, p - start);
  }
}

// How a token places itself among the rows of its part.
enum class RowClass { Joins, EndRow, SingleRow, StartRow };

// The part groups as the row rules name them: whole names for P, Q, A and T; the first two
// characters for the TP parts, NF and Convert (case counts, so "convert" is no part).
struct PartGroup {
  bool q = false, a = false, t = false, endsOnFunction = false;
  explicit PartGroup(const QString& name) : q(name == u"Q"), a(name == u"A"), t(name == u"T") {
    const QStringView head = QStringView(name).left(2);
    endsOnFunction = name == u"P" || q || head == u"TP" || head == u"NF" || head == u"Co";
  }
};

RowClass classify(QStringView token, const PartGroup& part) {
  if (token.isEmpty()) return RowClass::Joins;
  // ASCII lower case; no character outside ASCII lower-cases to a kind letter.
  const char16_t letter = token.front().unicode() | 0x20;
  switch (letter) {
    case u'f':
      if (part.endsOnFunction) return isControlToken(token) ? RowClass::SingleRow : RowClass::EndRow;
      return RowClass::Joins;
    case u'r': return part.q ? RowClass::Joins : RowClass::SingleRow;
    case u's':
      if (part.a) return RowClass::EndRow;
      if (part.t || part.q) return RowClass::StartRow;
      return RowClass::Joins;
    case u'p':
    case u'd':
    case u'i': return part.q ? RowClass::StartRow : RowClass::Joins;
    default: return RowClass::Joins;
  }
}

// How a token places itself among the rows: whether the row being built ends before it, and
// whether the row ends with it.
struct RowStep {
  bool endsBefore = false;
  bool endsWith = false;
};

constexpr RowStep rowStep(RowClass rowClass) {
  switch (rowClass) {
    case RowClass::Joins: return {false, false};
    case RowClass::EndRow: return {false, true};
    case RowClass::SingleRow: return {true, true};
    case RowClass::StartRow: return {true, false};
  }
  return {};
}

// Collects tokens into rows by their row classes.
template <typename Token>
class RowAssembler {
 public:
  using Row = QList<Token>;
  void add(Token token, RowClass rowClass) {
    // Room for a usual row and a usual part at once: growing from nothing a token at a time
    // costs more than the splitting itself.
    if (pending_.isEmpty()) pending_.reserve(kUsualLength);
    if (rows_.isEmpty()) rows_.reserve(kUsualLength);
    const RowStep step = rowStep(rowClass);
    if (step.endsBefore) emitPending();
    if (step.endsBefore && step.endsWith) {
      rows_.append(Row{std::move(token)});  // a row of its own, sized to it
      return;
    }
    pending_.append(std::move(token));
    if (step.endsWith) emitPending();
  }
  QList<Row> finish() {
    emitPending();
    return std::move(rows_);
  }

 private:
  void emitPending() {
    if (!pending_.isEmpty()) rows_.append(std::exchange(pending_, {}));
  }
  static constexpr qsizetype kUsualLength = 8;
  QList<Row> rows_;
  Row pending_;
};

// Tabs and CR LF pairs become blanks and one blank is added at each end, in one pass.
QString normalised(QStringView text) {
  QString out(text.size() + 2, Qt::Uninitialized);
  char16_t* o = reinterpret_cast<char16_t*>(out.data());
  const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* const end = p + text.size();
  *o++ = u' ';
  for (; p != end; ++p) {
    const char16_t c = *p;
    if (c == u'\t') {
      *o++ = u' ';
    } else if (c == u'\r' && p + 1 != end && p[1] == u'\n') {
      *o++ = u' ';
      ++p;
    } else {
      *o++ = c;
    }
  }
  *o++ = u' ';
  out.truncate(o - reinterpret_cast<const char16_t*>(out.constData()));
  return out;
}

}  // namespace

QList<TokenSpan> tokenSpans(QStringView text) {
  QList<TokenSpan> spans;
  const char16_t* begin = text.utf16();
  scanTokens<ScanMode::Editor>(begin, begin + text.size(),
                               [&](const char16_t* first, qsizetype length) { spans.append({first - begin, length}); });
  return spans;
}

void forEachRow(QStringView text, const QString& partName, const std::function<void(std::span<const TokenSpan>)>& visit) {
  const PartGroup part(partName);
  std::vector<TokenSpan> row;  // reused from row to row
  const auto endRow = [&] {
    if (!row.empty()) visit(row);
    row.clear();
  };
  const char16_t* begin = text.utf16();
  scanTokens<ScanMode::Editor>(begin, begin + text.size(), [&](const char16_t* first, qsizetype length) {
    const RowStep step = rowStep(classify(QStringView(first, length), part));
    if (step.endsBefore) endRow();
    row.push_back({first - begin, length});
    if (step.endsWith) endRow();
  });
  endRow();
}

QList<QList<TokenSpan>> rowSpans(QStringView text, const QString& partName) {
  QList<QList<TokenSpan>> rows;
  forEachRow(text, partName, [&](std::span<const TokenSpan> row) { rows.append(QList<TokenSpan>(row.begin(), row.end())); });
  return rows;
}

namespace formating {

namespace {

// Cuts a normalised text into rows of tokens made by token(first, length); a comment token is
// handed over as an empty one when dropComments is set.
template <typename Token, typename MakeToken>
QList<QList<Token>> cutIntoRows(const QString& text, const QString& partName, bool dropComments, MakeToken&& token) {
  const PartGroup part(partName);
  RowAssembler<Token> rows;
  bool anyToken = false;
  const char16_t* begin = reinterpret_cast<const char16_t*>(text.constData());
  scanTokens<ScanMode::Normalised>(begin, begin + text.size(), [&](const char16_t* first, qsizetype length) {
    anyToken = true;
    if (dropComments && (*first | 0x20) == u'r') {
      rows.add(token(first, 0), RowClass::Joins);
      return;
    }
    rows.add(token(first, length), classify(QStringView(first, length), part));
  });
  if (!anyToken) rows.add(token(begin, 0), RowClass::Joins);
  return rows.finish();
}

}  // namespace

TokenRows splitPartIntoRows(QString& text, const QString& partName, bool keepComments) {
  text = normalised(text);
  return cutIntoRows<QString>(text, partName, !keepComments, [](const char16_t* first, qsizetype length) {
    return length == 0 ? QString() : QStringView(first, length).toString();
  });
}

QList<QList<TokenSpan>> splitFlatPartIntoSpans(const QString& text, const QString& partName, QString& normalisedText) {
  QStringView flat = text;
  QString withoutBreaks;
  if (text.contains(u'\r') || text.contains(u'\n')) {
    withoutBreaks = text;
    lineBreaksToBlanks(withoutBreaks);
    flat = withoutBreaks;
  }
  normalisedText = normalised(flat.trimmed());
  const char16_t* begin = reinterpret_cast<const char16_t*>(normalisedText.constData());
  return cutIntoRows<TokenSpan>(normalisedText, partName, false,
                                [&](const char16_t* first, qsizetype length) { return TokenSpan{first - begin, length}; });
}

QString lineBreaksToBlanks(QString& text) {
  for (QChar& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return text;
}

}  // namespace formating
}  // namespace zelmo::language
