// The rule text editor over Scintilla: the CR LF text model, token styles and indicators, the
// break-mark margin and the key hook of the rule windows.
#include "zelmo/editor/code_editor.h"

#include "zelmo/language/colouring.h"
#include "zelmo/language/setup_settings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

namespace zelmo::editor {

namespace {

using language::TokenKind;

constexpr int kBadIndicator = 8;     // the first indicator free for containers
// A bad token is painted in its kind's colour with the bad style: a style of its own per kind,
// above Scintilla's predefined styles (32 to 39).
constexpr int kBadStyles = 40;
// The kind's number is itself the style number: a good token of kind 3 takes style 3, a bad one 40
// + 3 = 43. kindAt() undoes this sum, so the two must change together.
int styleOf(const language::ColourSpan& span) { return span.bad ? kBadStyles + int(span.kind) : int(span.kind); }
constexpr int kStrikeIndicator = 9;  // bad tokens when the user asks for strikethrough
constexpr int kBreakMarker = 1;
constexpr int kMarkMargin = 1;

// Scintilla takes colours as Windows stores them, red in the low byte; system colours (the
// high bit set) become the palette's text colour.
long scintillaColour(uint32_t colour, const QPalette& palette) {
  if (colour & 0x80000000u) {
    const QColor c = palette.color(QPalette::Text);
    // QColor's channels are packed with red lowest, the order colourAt() unpacks again.
    return long(c.red()) | long(c.green()) << 8 | long(c.blue()) << 16;
  }
  return long(colour & 0xFFFFFFu);
}

QString withCrLf(QString text) {
  // CR LF pairs go first: if single CRs were replaced before them, each pair would turn into two
  // LFs and so into two line breaks. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return text;
}

// Byte offsets of every QString position of the text in UTF-8, the document's encoding.
std::vector<long> utf8Offsets(const QString& text) {
  // One entry more than there are units, so that the position just after the last character can be
  // looked up too.
  std::vector<long> offsets(text.size() + 1);
  long bytes = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    offsets[i] = bytes;
    const char16_t c = text[i].unicode();
    // Each half of a surrogate pair counts 2, which adds up to the 4 bytes the whole character
    // takes in UTF-8. "aé€" gives the offsets 0, 1, 3 and 6.
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : QChar::isSurrogate(c) ? 2 : 3;
  }
  offsets[text.size()] = bytes;
  return offsets;
}

}  // namespace

CodeEditor::CodeEditor(QWidget* parent) : QsciScintilla(parent) {
  setUtf8(true);
  setEolMode(EolWindows);
  setWrapMode(WrapNone);
  // A new line starts where the line before it does, so typing goes on at the formatted indentation.
  setAutoIndent(true);
  SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
  setMarginWidth(0, 0);
  setMarginType(kMarkMargin, SymbolMargin);
  setMarginWidth(kMarkMargin, 14);
  // The mask has one bit per marker number, so 1 << 1 lets this margin show the break marker
  // alone.
  setMarginMarkerMask(kMarkMargin, 1 << kBreakMarker);
  markerDefine(Circle, kBreakMarker);
  setMarkerBackgroundColor(QColor(0xc9, 0x2a, 0x2a), kBreakMarker);
  setMarkerForegroundColor(QColor(0xc9, 0x2a, 0x2a), kBreakMarker);
  SendScintilla(SCI_INDICSETSTYLE, kBadIndicator, INDIC_SQUIGGLE);
  SendScintilla(SCI_INDICSETFORE, kBadIndicator, 0x0000FF);
  SendScintilla(SCI_INDICSETSTYLE, kStrikeIndicator, INDIC_STRIKE);
  connect(this, &QsciScintilla::textChanged, this, [this] {
    // The change is announced at once, but colouring waits for the event loop: colourPending_ lets
    // several changes in a row share one recolour(). While setRuleText() writes, nothing is
    // queued, because it recolours itself.
    emit ruleTextChanged();
    if (!colouring_ || colourPending_ || writing_) return;
    colourPending_ = true;
    QTimer::singleShot(0, this, [this] {
      // Cleared before colouring starts, so a change that comes later can queue the next pass.
      colourPending_ = false;
      recolour();
    });
  });
}

QString CodeEditor::ruleText() const { return text(); }

// ruleTextChanged still goes out for text set by code. A caller that must not count it as an edit
// has to ignore the signal itself, as RuleWindow::writePart() does with liveChanges_.
void CodeEditor::setRuleText(const QString& text) {
  writing_ = true;  // coloured here at once, not again later
  setText(withCrLf(text));
  writing_ = false;
  recolour();
}

// Rule text positions count UTF-16 units while Scintilla counts UTF-8 bytes; every position passed
// to Scintilla from outside goes through here, and unitPosition() is the way back. In "éa"
// position 1 is byte 2.
long CodeEditor::bytePosition(qsizetype position) const {
  if (position <= 0) return 0;
  const long length = const_cast<CodeEditor*>(this)->SendScintilla(SCI_GETLENGTH);
  const long bytes = const_cast<CodeEditor*>(this)->SendScintilla(SCI_POSITIONRELATIVECODEUNITS, 0UL, long(position));
  // Scintilla answers 0 for a position beyond the text, which is taken as the end of the document.
  // Position 0 itself has already returned above, so the two cases cannot be confused.
  return bytes <= 0 ? length : bytes;
}

qsizetype CodeEditor::unitPosition(long bytes) const {
  return const_cast<CodeEditor*>(this)->SendScintilla(SCI_COUNTCODEUNITS, 0UL, bytes);
}

qsizetype CodeEditor::caretPosition() const {
  return unitPosition(const_cast<CodeEditor*>(this)->SendScintilla(SCI_GETCURRENTPOS));
}

void CodeEditor::setCaretPosition(qsizetype position) { SendScintilla(SCI_GOTOPOS, bytePosition(position)); }

TextRange CodeEditor::selectionRange() const {
  auto* self = const_cast<CodeEditor*>(this);
  const qsizetype start = unitPosition(self->SendScintilla(SCI_GETSELECTIONSTART));
  const qsizetype end = unitPosition(self->SendScintilla(SCI_GETSELECTIONEND));
  return {start, end - start};
}

void CodeEditor::selectRange(qsizetype start, qsizetype length) {
  // The anchor goes to the start and the caret to the end of the range.
  SendScintilla(SCI_SETSEL, bytePosition(start), bytePosition(start + length));
}

void CodeEditor::replaceRange(qsizetype start, qsizetype removed, const QString& inserted) {
  // Both ends are turned into bytes before the text changes. The inserted text goes in as given,
  // without the line break conversion of setRuleText(), so the caller must pass CR LF. With
  // removed at 0 this is a plain insertion.
  const long from = bytePosition(start);
  SendScintilla(SCI_SETTARGETRANGE, from, bytePosition(start + removed));
  const QByteArray bytes = inserted.toUtf8();
  SendScintilla(SCI_REPLACETARGET, bytes.size(), bytes.constData());
}

void CodeEditor::setColouring(Colouring colouring) {
  colouring_ = std::move(colouring);
  recolour();
}

void CodeEditor::applyPreferences(const language::SetupSettings& s) {
  const QByteArray family = s.fontName.toUtf8();
  SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, family.constData());
  // Scintilla takes fractional sizes in hundredths of a point: 10 points are sent as 1000.
  SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, long(s.fontSize * int(SC_FONT_SIZE_MULTIPLIER)));
  SendScintilla(SCI_STYLESETBOLD, STYLE_DEFAULT, s.fontBold);
  SendScintilla(SCI_STYLESETITALIC, STYLE_DEFAULT, s.fontItalic);
  SendScintilla(SCI_STYLESETUNDERLINE, STYLE_DEFAULT, s.fontUnderline);
  // This copies the default style to all the others, so the font must be set before it and the
  // token colours after it, or they would be wiped out.
  SendScintilla(SCI_STYLECLEARALL);
  // The control tokens are function tokens and take the function colour.
  const std::pair<TokenKind, uint32_t> colours[] = {
      {TokenKind::Function, s.functionColour}, {TokenKind::Control, s.functionColour},
      {TokenKind::Integer, s.integerColour},   {TokenKind::Double, s.doubleColour},
      {TokenKind::String, s.stringColour},     {TokenKind::Prompt, s.promptColour},
      {TokenKind::Class, s.classColour},       {TokenKind::Comment, s.commentColour},
      {TokenKind::Length, s.lengthColour}};
  for (const auto& [kind, colour] : colours) {
    SendScintilla(SCI_STYLESETFORE, int(kind), scintillaColour(colour, palette()));
    SendScintilla(SCI_STYLESETFORE, kBadStyles + int(kind), scintillaColour(colour, palette()));
  }
  for (int kind = 0; kind < language::kTokenKindCount; ++kind) {
    // The bad styles are set outright, so the font's own weight has to be joined in; otherwise a
    // bad token would lose its bold in a bold font when badBold is off.
    SendScintilla(SCI_STYLESETBOLD, kBadStyles + kind, s.badBold || s.fontBold);
    SendScintilla(SCI_STYLESETITALIC, kBadStyles + kind, s.badItalic || s.fontItalic);
  }
  // recolour() puts both indicators on every bad span, and the preferences only show or hide them.
  // So badAt() still finds a bad token whose underline is hidden.
  SendScintilla(SCI_INDICSETSTYLE, kBadIndicator, s.badUnderline ? INDIC_SQUIGGLE : INDIC_HIDDEN);
  SendScintilla(SCI_INDICSETSTYLE, kStrikeIndicator, s.badStrikethru ? INDIC_STRIKE : INDIC_HIDDEN);
  setTabWidth(std::max<int>(1, s.tab));
  recolour();
}

// The whole text in one styling pass: the spans give the styles, the gaps stay plain.
void CodeEditor::recolour() {
  const QString text = ruleText();
  // Break marks are renewed before the colouring is looked at, so they appear even when none is
  // set.
  updateBreakMarks(text);
  const long length = SendScintilla(SCI_GETLENGTH);
  QByteArray styles(length, char(TokenKind::Plain));
  // Indicators are kept apart from the styles, so writing new styles would leave old ones
  // standing.
  for (int indicator : {kBadIndicator, kStrikeIndicator}) {
    SendScintilla(SCI_SETINDICATORCURRENT, indicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, length);
  }
  if (colouring_) {
    // Byte and unit counts agree only when every character takes one byte. Positions then serve as
    // byte offsets directly, and the offset table is not built.
    const bool ascii = length == text.size();
    const std::vector<long> offsets = ascii ? std::vector<long>{} : utf8Offsets(text);
    const auto byteAt = [&](qsizetype i) { return ascii ? long(i) : offsets[std::clamp<qsizetype>(i, 0, text.size())]; };
    for (const language::ColourSpan& span : colouring_(text)) {
      const long from = byteAt(span.start);
      // The end is cut to the document's length, since the fill below writes straight into the
      // style buffer; spans left empty are skipped.
      const long to = std::min(byteAt(span.start + span.length), length);
      if (from >= to) continue;
      std::fill(styles.begin() + from, styles.begin() + to, char(styleOf(span)));
      if (!span.bad) continue;
      for (int indicator : {kBadIndicator, kStrikeIndicator}) {
        SendScintilla(SCI_SETINDICATORCURRENT, indicator);
        SendScintilla(SCI_INDICATORFILLRANGE, from, to - from);
      }
    }
  }
  SendScintilla(SCI_STARTSTYLING, 0UL, 0L);
  // The buffer holds one style byte for each byte of the document, so this single call restyles
  // all of it.
  SendScintilla(SCI_SETSTYLINGEX, length, styles.constData());
}

int CodeEditor::kindAt(qsizetype position) const {
  const int style = int(const_cast<CodeEditor*>(this)->SendScintilla(SCI_GETSTYLEAT, bytePosition(position)));
  return style >= kBadStyles ? style - kBadStyles : style;
}

QColor CodeEditor::colourAt(qsizetype position) const {
  auto* self = const_cast<CodeEditor*>(this);
  const long colour = self->SendScintilla(SCI_STYLEGETFORE, self->SendScintilla(SCI_GETSTYLEAT, bytePosition(position)));
  return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

bool CodeEditor::boldAt(qsizetype position) const {
  auto* self = const_cast<CodeEditor*>(this);
  return self->SendScintilla(SCI_STYLEGETBOLD, self->SendScintilla(SCI_GETSTYLEAT, bytePosition(position))) != 0;
}

bool CodeEditor::badAt(qsizetype position) const {
  // One indicator is enough to ask, as recolour() fills both over the same ranges.
  return const_cast<CodeEditor*>(this)->SendScintilla(SCI_INDICATORVALUEAT, kBadIndicator, bytePosition(position)) != 0;
}

void CodeEditor::updateBreakMarks(const QString& text) {
  markerDeleteAll(kBreakMarker);
  static const QString mark = QStringLiteral("rBreak");
  // The start and end of the text count as blanks, so a mark there is found too. "x rBreak y"
  // holds a mark, "rBreaks" does not.
  const auto blank = [&](qsizetype i) { return i < 0 || i >= text.size() || text[i].isSpace(); };
  for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at + mark.size()))
    if (blank(at - 1) && blank(at + mark.size())) markerAdd(int(QStringView(text).left(at).count(u'\n')), kBreakMarker);
}

QList<int> CodeEditor::breakMarkLines() const {
  QList<int> lines;
  // The lines are read from the margin's markers, not from the text, so the answer is as fresh as
  // the last recolour().
  for (int line = 0; line < this->lines(); ++line)
    if (const_cast<CodeEditor*>(this)->markersAtLine(line) & (1u << kBreakMarker)) lines.append(line);
  return lines;
}

bool CodeEditor::findNext(const QString& text, bool caseSensitive) {
  // The flags mean no regular expression, the caller's case rule, no whole-word limit, and
  // wrapping at the end.
  return findFirst(text, false, caseSensitive, false, true);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
  if (keyHook_ && keyHook_(event)) {
    event->accept();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void CodeEditor::mouseReleaseEvent(QMouseEvent* event) {
  // The editor finishes its own handling first, so receivers of the signal find its caret and
  // selection settled.
  QsciScintilla::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton) emit rightButtonReleased(event->globalPosition().toPoint());
}

}  // namespace zelmo::editor
