// Break marks and comment edits over the words of a rule text.
#include "zelmo/language/text_edits.h"

#include "zelmo/language/formatting.h"
#include "zelmo/language/token_rows.h"

namespace zelmo::language {

void applyChanges(QString& text, const std::vector<TextChange>& changes) {
  for (const TextChange& c : changes) text.replace(c.start, c.removed, c.inserted);
}

namespace editing {

namespace {

using formating::WordSpan;

// The changes of the selected words, from the last word to the first.
template <typename Change>
std::vector<TextChange> changeSelectedWords(QStringView text, qsizetype start, qsizetype length, Change&& change) {
  const std::vector<WordSpan> words = formating::selectedWordSpans(text, start, length);
  std::vector<TextChange> changes;
  for (auto it = words.rbegin(); it != words.rend(); ++it)
    if (auto c = change(*it, text.mid(it->start, it->end - it->start))) changes.push_back(*c);
  return changes;
}

}  // namespace

std::vector<TextChange> breakIn(QStringView text, qsizetype caret) {
  const std::optional<formating::WordAtCaret> at = formating::wordAtCaret(text, caret);
  if (!at) return {};
  return {{at->word.start, 0, QString::fromUtf16(kBreakMark) + u' '}};
}

std::vector<TextChange> breakOut(QStringView text) {
  const std::vector<WordSpan> words = formating::wordSpans(text);
  std::vector<TextChange> changes;
  for (auto it = words.rbegin(); it != words.rend(); ++it)
    if (text.mid(it->start, it->end - it->start) == kBreakMark) changes.push_back({it->start, it->end - it->start, {}});
  return changes;
}

std::vector<TextChange> commentIn(QStringView text, qsizetype selectionStart, qsizetype selectionLength) {
  return changeSelectedWords(text, selectionStart, selectionLength,
                             [](const WordSpan& w, QStringView word) -> std::optional<TextChange> {
                               if (word.startsWith(u'r')) return std::nullopt;
                               return TextChange{w.start, 0, QStringLiteral("r")};
                             });
}

std::vector<TextChange> commentOut(QStringView text, qsizetype selectionStart, qsizetype selectionLength) {
  return changeSelectedWords(text, selectionStart, selectionLength,
                             [](const WordSpan& w, QStringView word) -> std::optional<TextChange> {
                               if (!word.startsWith(u'r')) return std::nullopt;
                               return TextChange{w.start, 1, {}};
                             });
}

Pasted paste(const Selection& selection, const QString& clipboardText) {
  return {{selection.start, selection.length, clipboardText}, {selection.start, clipboardText.size()}};
}

}  // namespace editing
}  // namespace zelmo::language
