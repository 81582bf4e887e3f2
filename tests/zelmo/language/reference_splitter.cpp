// The splitting as it was first written, kept to check that the faster one gives the same rows.
#include "tests/zelmo/language/reference_splitter.h"

#include <utility>

namespace zelmo::language {

namespace reference {
namespace {

// How a token places itself among the rows of its part.
enum class RowClass { Joins, EndRow, SingleRow, StartRow };

// The part groups as the row rules name them: whole names for P, Q, A and T; the first two
// characters for the TP parts, NF and Convert (case counts, so "convert" is no part).
struct PartGroup {
  bool p = false, q = false, a = false, t = false, endsOnFunction = false;
  explicit PartGroup(const QString& name)
      : p(name == u"P"), q(name == u"Q"), a(name == u"A"), t(name == u"T") {
    const QStringView head = QStringView(name).left(2);
    endsOnFunction = p || q || head == u"TP" || head == u"NF" || head == u"Co";
  }
};

RowClass classify(const QString& token, const PartGroup& part) {
  if (token.isEmpty()) return RowClass::Joins;
  const char16_t letter = token.front().toLower().unicode();
  if (letter == u'f' && part.endsOnFunction)
    return isControlToken(token) ? RowClass::SingleRow : RowClass::EndRow;
  if (letter == u'r' && !part.q) return RowClass::SingleRow;
  if (letter == u's' && part.a) return RowClass::EndRow;
  if (letter == u's' && part.t) return RowClass::StartRow;
  if (part.q && (letter == u'p' || letter == u's' || letter == u'd' || letter == u'i'))
    return RowClass::StartRow;
  return RowClass::Joins;
}

bool isBlank(QChar c) { return c == u' '; }

// Appends the blank-separated pieces of text[from, to) to tokens.
void cutAtBlanks(const QString& text, qsizetype from, qsizetype to, QStringList& tokens) {
  qsizetype start = -1;
  for (qsizetype i = from; i < to; ++i) {
    if (isBlank(text[i])) {
      if (start >= 0) tokens.append(text.mid(start, i - start));
      start = -1;
    } else if (start < 0) {
      start = i;
    }
  }
  if (start >= 0) tokens.append(text.mid(start, to - start));
}

// Position of the next string opening (blank, s or S, double quote) at or after from: the
// index of the s, or -1.
qsizetype findOpening(const QString& text, qsizetype from) {
  for (qsizetype i = text.indexOf(u' ', from); i >= 0 && i + 2 < text.size();
       i = text.indexOf(u' ', i + 1)) {
    const QChar s = text[i + 1];
    if ((s == u's' || s == u'S') && text[i + 2] == u'"') return i + 1;
  }
  return -1;
}

QStringList tokenize(const QString& text) {
  QStringList tokens;
  qsizetype pos = 0;
  while (true) {
    const qsizetype open = findOpening(text, pos);
    if (open < 0) {
      cutAtBlanks(text, pos, text.size(), tokens);
      break;
    }
    cutAtBlanks(text, pos, open, tokens);
    const qsizetype close = text.indexOf(u"\" ", open + 2);
    if (close < 0) {  // unterminated: the rest of the text, the appended blank included
      tokens.append(text.mid(open));
      pos = text.size();
      break;
    }
    const qsizetype blank = close + 1;
    tokens.append(text.mid(open, blank - open + 1));
    pos = blank;  // the closing blank may also open the next string
  }
  if (tokens.isEmpty()) tokens.append(QString());
  return tokens;
}

}  // namespace

TokenRows splitPartIntoRowsAsBefore(QString& text, const QString& partName, bool keepComments) {
  text.replace(u'\t', u' ');
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.prepend(u' ');
  text.append(u' ');

  QStringList tokens = tokenize(text);
  if (!keepComments) {
    for (QString& token : tokens)
      if (!token.isEmpty() && token.front().toLower() == u'r') token.clear();
  }

  const PartGroup part(partName);
  TokenRows rows;
  TokenRow pending;
  auto emitPending = [&] {
    if (!pending.isEmpty()) rows.append(std::exchange(pending, {}));
  };
  for (QString& token : tokens) {
    switch (classify(token, part)) {
      case RowClass::Joins:
        pending.append(std::move(token));
        break;
      case RowClass::EndRow:
        pending.append(std::move(token));
        rows.append(std::exchange(pending, {}));
        break;
      case RowClass::SingleRow:
        emitPending();
        rows.append(TokenRow{std::move(token)});
        break;
      case RowClass::StartRow:
        emitPending();
        pending.append(std::move(token));
        break;
    }
  }
  emitPending();
  return rows;
}

}  // namespace reference
}  // namespace zelmo::language
