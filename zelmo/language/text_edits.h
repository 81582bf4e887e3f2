// The token-level edits of the rule editors (break marks, commenting words in and out) and the
// text side of the clipboard commands, as changes an editor applies in place.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace zelmo::language {

// Replace `removed` characters at `start` by `inserted`. Lists of changes are ordered from the
// end of the text to its start, so each can be applied in turn without moving the others.
struct TextChange {
  qsizetype start = 0;
  qsizetype removed = 0;
  QString inserted;
  bool operator==(const TextChange&) const = default;
};
void applyChanges(QString& text, const std::vector<TextChange>& changes);

namespace editing {

// Break in: "rBreak " before the first character of the word the caret touches; nothing when
// it touches none.
std::vector<TextChange> breakIn(QStringView text, qsizetype caret);
// Break out: every word that is exactly "rBreak" is deleted, its separators kept.
std::vector<TextChange> breakOut(QStringView text);

// Comment in: every word touching the selection that does not begin with "r" gets an "r" in
// front. Comment out: every such word beginning with "r" loses it.
std::vector<TextChange> commentIn(QStringView text, qsizetype selectionStart, qsizetype selectionLength);
std::vector<TextChange> commentOut(QStringView text, qsizetype selectionStart, qsizetype selectionLength);

// What the clipboard commands do to a text control with a selection.
struct Selection {
  qsizetype start = 0;
  qsizetype length = 0;
};
// Copy and Cut act only on a selection of at least one character; with none, both leave the
// text and the clipboard alone.
inline bool clipboardTakes(const Selection& selection) { return selection.length > 0; }
// Paste replaces the selection by the clipboard text and selects what was pasted.
struct Pasted {
  TextChange change;
  Selection selection;
};
Pasted paste(const Selection& selection, const QString& clipboardText);

}  // namespace editing
}  // namespace zelmo::language
