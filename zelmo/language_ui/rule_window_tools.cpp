// The language tools wired to the rule windows and their editors.
#include "zelmo/language_ui/rule_window_tools.h"

#include "platform/ui/guarded.h"
#include "platform/ui/ui_services.h"
#include "zelmo/exchange/rule_text.h"
#include "zelmo/language/checked_colouring.h"
#include "zelmo/language/formatting.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/language/text_edits.h"
#include "zelmo/language_ui/clipboard_commands.h"
#include "zelmo/language_ui/compare_window.h"
#include "zelmo/language_ui/find_dialogs.h"
#include "zelmo/rulebase/stored_rule.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"
#include "zelmo/shell/undo_snapshots.h"
#include "zelmo/shell/zelmo_context.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolTip>

namespace zelmo::language_ui {

using editor::RuleWindow;
using editor::WindowKind;
using language::editing::Selection;

namespace {

// The part number is an unchecked index into the names. Callers pass a number below the window's
// partCount() or the result of partOf.
const QString& partName(int part) { return RuleWindow::partNames()[part]; }

// Applies the changes in the order given, each to the text the ones before have left. Starts are
// not shifted here, so the list must allow for that, for example by running from the end of the
// text to its start: after 2 characters are inserted at 0, a change meant for position 10 would
// hit what used to be position 8.
void applyChanges(editor::CodeEditor& editor, const std::vector<language::TextChange>& changes) {
  for (const language::TextChange& c : changes) editor.replaceRange(c.start, c.removed, c.inserted);
}

// The clipboard commands on a part editor.
class CodeEditorControl : public TextControl {
 public:
  // Borrows the editor and does not delete it; the control must not be used after the editor is
  // gone.
  explicit CodeEditorControl(editor::CodeEditor* editor) : editor_(editor) {}
  QString selectedText() const override {
    const editor::TextRange r = editor_->selectionRange();
    return editor_->ruleText().mid(r.start, r.length);
  }
  // The start of the selection stays valid because the text before it is untouched. Putting 5
  // characters in place of 3 at position 10 leaves 10 to 15 selected.
  void replaceSelectionAndSelect(const QString& text) override {
    const editor::TextRange r = editor_->selectionRange();
    editor_->replaceRange(r.start, r.length, text);
    editor_->selectRange(r.start, text.size());
  }
  void removeSelection() override {
    const editor::TextRange r = editor_->selectionRange();
    editor_->replaceRange(r.start, r.length, QString());
  }

 private:
  editor::CodeEditor* editor_;
};

}  // namespace

// The open rule windows as the search walks them: complete-rule windows by slot, then sub-rule
// windows.
class RuleWindowSearch : public language::find::SearchSurface {
 public:
  RuleWindowSearch(shell::RuleWindows& windows, QMdiArea& mdi) : windows_(windows), mdi_(mdi) {}
  // Window numbers in this class are positions in this list. It holds plain pointers and does not
  // follow windows being opened or closed, so the find, next and change commands each call refresh
  // before they start a Finder.
  void refresh() { open_ = windows_.openWindows(); }

  int windowCount() const override { return open_.size(); }
  // Gives -1 when the active window is not in the list.
  int activeWindow() const override { return open_.indexOf(windows_.active()); }
  bool isCompleteRule(int w) const override { return open_[w]->kind() == WindowKind::Complete; }
  QString ruleId(int w) const override { return open_[w]->ruleId(); }
  int currentPart(int w) const override { return open_[w]->currentPart(); }
  QString partText(int w, int p) const override { return open_[w]->editor(p)->ruleText(); }
  Selection selection(int w, int p) const override {
    const editor::TextRange r = open_[w]->editor(p)->selectionRange();
    return {r.start, r.length};
  }
  // Brings the window to the front, turns to the part and then marks the range. A window that does
  // not sit directly in an MDI sub-window skips the first step.
  void select(int w, int p, qsizetype start, qsizetype length) override {
    RuleWindow* window = open_[w];
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) mdi_.setActiveSubWindow(sub);
    window->setCurrentPart(p);
    window->editor(p)->selectRange(start, length);
  }
  // Leaves an empty selection behind the new text, so a search going on from there does not find
  // the replacement again: "a" at 10 replaced by "aa" puts the caret at 12.
  void replaceSelection(int w, int p, const QString& text) override {
    editor::CodeEditor* editor = open_[w]->editor(p);
    const editor::TextRange r = editor->selectionRange();
    editor->replaceRange(r.start, r.length, text);
    editor->selectRange(r.start + text.size(), 0);
  }

 private:
  shell::RuleWindows& windows_;
  QMdiArea& mdi_;
  QList<RuleWindow*> open_;
};

// Hooks the tools into the rule windows. The services, the colouring and the formatter set here
// are called back by the windows later; most of them capture this, so the tools must live as long
// as the windows can call them, and the main widget owns them as their parent. Windows already
// open are joined at the end, later ones when they are first activated.
RuleWindowTools::RuleWindowTools(shell::RuleWindows& windows, QMdiArea& mdi, shell::ZelmoContext& context,
                                 QWidget& mainWidget)
    : QObject(&mainWidget),
      windows_(windows),
      mdi_(mdi),
      context_(context),
      mainWidget_(mainWidget),
      lists_(language::CheckLists::from(context.references)),
      undo_(shell::snapshotFolder()),
      search_(std::make_unique<RuleWindowSearch>(windows, mdi)) {
  // Has to come before any window is joined: colouring dereferences checker_, which is null until
  // this call.
  readPrompts();

  // The kind is registered through a free function, not with this object. The static's initialiser
  // runs once per process, so tools made for a further main window do not register it again.
  static const bool editorsKnown = [] {
    addTextControlKind([](QWidget* w) -> std::unique_ptr<TextControl> {
      if (auto* editor = qobject_cast<editor::CodeEditor*>(w)) return std::make_unique<CodeEditorControl>(editor);
      return nullptr;
    });
    return true;
  }();
  Q_UNUSED(editorsKnown);

  editor::RuleWindowServices& services = windows_.services();
  services.saveUndoSnapshot = [this](RuleWindow& w, int part) { saveSnapshot(w, part); };
  services.renamed = [this](RuleWindow& w, const QString& oldId) { followRename(w, oldId); };
  services.breakMarks = [this](RuleWindow& w, int part, editor::KeyMode m) { breakMarks(w, part, m); };
  services.comments = [this](RuleWindow& w, int part, editor::KeyMode m) { comments(w, part, m); };
  services.clipboard = [this](RuleWindow&, editor::ClipboardAction a) { clipboard(a); };
  // The handler set earlier is copied before it is overwritten, and is called after the window has
  // been joined.
  auto activated = services.activated;
  services.activated = [this, activated](RuleWindow& w) {
    joinWindow(w);
    if (activated) activated(w);
  };
  windows_.setPartColouring([this](const QString& part) { return checkedColouring(part); });
  // The settings are read at each call, so a changed margin or tab counts at once. The caret is
  // given as 0 because the layout's text is all that is used.
  windows_.setPartFormatter([](const QString& text, const QString& part) {
    const language::SetupSettings& s = language::setupSettings();
    return language::formating::formatPart(text, part, s.margin, s.tab, 0).text;
  });
  for (RuleWindow* w : windows_.openWindows()) joinWindow(*w);
}

// Defined here because deleting search_ needs the complete RuleWindowSearch, which is defined in
// this source.
RuleWindowTools::~RuleWindowTools() = default;

// A fresh read of the prompt table for the checks. A table that cannot be read is told once per
// read, whichever prompt class failed first; its prompt tokens count as invalid.
void RuleWindowTools::readPrompts() {
  // The flag is shared, so copies of the callback still see one value; each read starts with a new
  // one.
  auto told = std::make_shared<bool>(false);
  auto reportPromptFailure = [told](const QString& database, const QString& error) {
    // exchange returns the old value: the first failure gets false, sets the flag and goes on to
    // the message, the next gets true and leaves.
    if (std::exchange(*told, true)) return;
    // The check may run while an editor paints: the box waits for the event loop.
    QTimer::singleShot(0, [database, error] {
      platform::ui::current().messageBox(QStringLiteral("%1: ErrorMessages\n%2\n%3").arg(database, error, shell::msgText(56)),
                                         database, platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
    });
  };
  // The checker is built from this catalogue, so both are replaced together and in this order. The
  // editors' colouring goes through checker_ at each call and picks up the new one without being
  // set again.
  prompts_ = std::make_unique<language::PromptCatalogue>(language::PromptCatalogue::databaseReader(context_.lookup()),
                                                         reportPromptFailure);
  checker_ = std::make_unique<language::TokenChecker>(lists_, *prompts_);
}

RuleWindow* RuleWindowTools::activeWindow() const { return windows_.active(); }

// The part a command works on: the one showing in a complete-rule window, otherwise 0.
int RuleWindowTools::partOf(const RuleWindow& window) const {
  return window.kind() == WindowKind::Complete ? window.currentPart() : 0;
}

void RuleWindowTools::joinWindow(RuleWindow& window) {
  // activated can come many times for one window. The property marks it as joined; a second pass
  // would connect the editors' signals twice, and each change would be handled twice.
  if (window.property("languageTools").toBool()) return;
  window.setProperty("languageTools", true);
  colourEditors(window);
  // A loaded rule has its first snapshots from the loading; a new window's parts take theirs
  // at the first key pressed in them.
  if (window.neverNamed())
    for (int part = 0; part < window.partCount(); ++part) window.setUndoPending(part);
}

// With the formatting switch off the text stays plain.
editor::Colouring RuleWindowTools::checkedColouring(const QString& partName) {
  // The part name is captured by value because the function outlives this call. Switch and checker
  // are looked up at each run, so a changed setting or a fresh read counts from the next colouring
  // on.
  return [this, partName](QStringView text) -> std::vector<language::ColourSpan> {
    if (language::setupSettings().formating != 1) return {};
    return language::checkedColourSpans(text, partName, *checker_);
  };
}

void RuleWindowTools::colourEditors(RuleWindow& window) {
  for (int part = 0; part < window.partCount(); ++part) {
    const QString name = partName(part);
    editor::CodeEditor* editor = window.editor(part);
    // What the user types: a function name the library spells otherwise takes its spelling.
    connect(editor, &editor::CodeEditor::ruleTextChanged, editor, [this, &window, editor, name] {
      // formatWindow switches live changes off, so the layout it writes does not set off a
      // respelling.
      if (!window.liveChanges()) return;
      // Not from inside the editor's own change notification: once it is over.
      QTimer::singleShot(0, editor, [this, editor, name] { respellTypedWord(*editor, name); });
    });
    editor->setColouring(checkedColouring(name));
    // Resting the pointer on a bad token tells what is wrong with it.
    editor->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, 400);
    connect(editor, &QsciScintillaBase::SCN_DWELLSTART, editor, [this, editor, name](int bytes, int x, int y) {
      // Scintilla reports a negative position when the pointer is not near any text.
      if (bytes < 0) return;
      const QString text = editor->ruleText();
      // Scintilla counts UTF-8 bytes, the checks count QString positions. The bytes before the
      // pointer are turned back into a string and measured: in "äb" the letter b is at byte 2, and
      // the two bytes before it make one character, so the position is 1.
      const qsizetype position = QString::fromUtf8(text.toUtf8().left(bytes)).size();
      if (const std::optional<language::TokenFinding> bad = language::badTokenAt(text, name, position, *checker_))
        QToolTip::showText(editor->viewport()->mapToGlobal(QPoint(x, y)), bad->verdict.message, editor);
    });
    connect(editor, &QsciScintillaBase::SCN_DWELLEND, editor, [] { QToolTip::hideText(); });
  }
}

// With the formatting switch off every token stays as typed, as Format then keeps it.
void RuleWindowTools::respellTypedWord(editor::CodeEditor& editor, const QString& partName) {
  if (language::setupSettings().formating != 1) return;
  const qsizetype caret = editor.caretPosition();
  if (const std::optional<language::Respelling> respelling =
          language::respellingAtCaret(editor.ruleText(), caret, partName, *checker_)) {
    // As many characters are removed as the new name has, so a respelling must be as long as the
    // typed word. This is also why the caret, read before the change, can be put back unchanged.
    editor.replaceRange(respelling->start, respelling->name.size(), respelling->name);
    editor.setCaretPosition(caret);
  }
}

// Formatting lays the text out (and, with the formatting switch on, respells function names):
// the text says what it said before, so the parts' modified marks stay as they were.
void RuleWindowTools::formatWindow(RuleWindow& window, bool currentPartOnly) {
  // Must come before checker_.get() below: it replaces the checker, and a pointer taken earlier
  // would point to a deleted one.
  readPrompts();
  const language::SetupSettings& s = language::setupSettings();
  language::TokenChecker* respell = s.formating == 1 ? checker_.get() : nullptr;
  // The old value is kept and put back at the end, so a window whose live changes were already off
  // stays that way.
  const bool live = window.liveChanges();
  window.setLiveChanges(false);
  for (int part = 0; part < window.partCount(); ++part) {
    if (currentPartOnly && part != partOf(window)) continue;
    editor::CodeEditor* editor = window.editor(part);
    // Stands before the test for an empty text, so that empty parts take the new preferences too.
    editor->applyPreferences(s);
    const QString text = editor->ruleText();
    if (text.isEmpty()) continue;
    const language::formating::Layout layout =
        language::formating::formatPart(text, partName(part), s.margin, s.tab, editor->caretPosition(), respell);
    // A text that is already laid out is not written again, which spares the editor a change that
    // alters nothing.
    if (layout.text != text) editor->replaceRange(0, text.size(), layout.text);
    editor->setCaretPosition(layout.caret);
    // A long row typed before kept the view scrolled sideways; the rows now start at the left.
    editor->SendScintilla(QsciScintilla::SCI_SETXOFFSET, 0);
  }
  window.setLiveChanges(live);
}

void RuleWindowTools::reformatOpenRules() {
  for (RuleWindow* window : windows_.openWindows()) formatWindow(*window, false);
}

void RuleWindowTools::rereadReferences() {
  // The lists come first because readPrompts builds the new checker from them. The texts
  // themselves have not changed, so the editors are told to colour again.
  lists_ = language::CheckLists::from(context_.references);
  readPrompts();
  for (RuleWindow* window : windows_.openWindows())
    for (int part = 0; part < window->partCount(); ++part) window->editor(part)->recolour();
}

void RuleWindowTools::breakMarks(RuleWindow& window, int part, editor::KeyMode mode) {
  editor::CodeEditor* editor = window.editor(part);
  const QString text = editor->ruleText();
  // Setting a mark depends on the caret; removing works on the whole text and ignores it.
  applyChanges(*editor, mode == editor::KeyMode::Set ? language::editing::breakIn(text, editor->caretPosition())
                                                      : language::editing::breakOut(text));
}

void RuleWindowTools::comments(RuleWindow& window, int part, editor::KeyMode mode) {
  editor::CodeEditor* editor = window.editor(part);
  const QString text = editor->ruleText();
  const editor::TextRange r = editor->selectionRange();
  // Both directions work on the selected range, which is empty when nothing is selected.
  applyChanges(*editor, mode == editor::KeyMode::Set ? language::editing::commentIn(text, r.start, r.length)
                                                      : language::editing::commentOut(text, r.start, r.length));
}

void RuleWindowTools::clipboard(editor::ClipboardAction action) {
  RuleWindow* window = activeWindow();
  if (!window) return;
  // The child that last had the focus in this window, which can be another field than a part
  // editor; without one the current part's editor is used.
  QWidget* control = window->focusWidget();
  if (!control) control = window->currentEditor();
  bool changed = false;
  switch (action) {
    // Copying changes no text, so it leaves before the undo handling below.
    case editor::ClipboardAction::Copy: copyText(control); return;
    case editor::ClipboardAction::Cut: changed = cutText(control); break;
    case editor::ClipboardAction::Paste: changed = pasteText(control); break;
  }
  // A cut or paste that did nothing asks for no snapshot.
  if (changed && language::setupSettings().undoActive == 1) window->setUndoPending(partOf(*window));
}

void RuleWindowTools::saveSnapshot(RuleWindow& window, int part) {
  if (language::setupSettings().undoActive != 1) return;
  const QString key = window.ruleId() + u'/' + QString::number(part);
  // A part whose snapshot failed once is not tried again under this rule name, so the user is not
  // told at every attempt. The key joins rule and part: part 2 of rule AB is "AB/2".
  if (failedSnapshots_.contains(key)) return;
  editor::CodeEditor* editor = window.editor(part);
  if (const std::optional<QString> error = undo_.save(window.ruleId(), part, editor->ruleText(), editor->caretPosition())) {
    // Noted before the message is shown: the box runs an event loop, and a further save arriving
    // meanwhile would otherwise open a second one.
    failedSnapshots_.append(key);
    platform::ui::current().messageBox(QStringLiteral("Undo is off for part %1 of %2: the snapshot cannot be written.\n%3")
                                           .arg(partName(part), window.ruleId(), *error),
                                       shell::capText(257), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
  }
}

void RuleWindowTools::restoreSnapshot() {
  RuleWindow* window = activeWindow();
  if (!window || language::setupSettings().undoActive != 1) return;
  const int part = partOf(*window);
  // Without a snapshot to go back to, the text stays as it is.
  const std::optional<language::UndoSnapshots::Restored> restored = undo_.restore(window->ruleId(), part);
  if (!restored) return;
  editor::CodeEditor* editor = window->editor(part);
  editor->replaceRange(0, editor->ruleText().size(), restored->text);
  // Set after the text, because the stored caret is a position in the restored text and not in the
  // one just replaced.
  editor->setCaretPosition(restored->caret);
}

void RuleWindowTools::deleteSnapshots(const QString& ruleId) { undo_.deleteRule(ruleId); }

// The window's undo history goes on under the rule's new name.
void RuleWindowTools::followRename(RuleWindow& window, const QString& oldId) {
  // The window already carries the new name when this is called, so the old one has to be passed
  // in. What comes back is the list of snapshots that could not be renamed.
  const QStringList failed = undo_.renameRule(oldId, window.ruleId());
  if (failed.isEmpty()) return;
  platform::ui::current().messageBox(QStringLiteral("Undo cannot go back past the save as %1: these snapshots cannot be renamed.\n%2")
                                         .arg(window.ruleId(), failed.join(u'\n')),
                                     shell::capText(257), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
}

// The returned function captures this and must not outlive the tools. It keeps the last confirmed
// text in rememberedFind_, which lasts from one dialog to the next.
language::find::AskFind RuleWindowTools::askFind() {
  return [this](language::find::FindState& state) {
    // The namespace is needed: inside the class, the plain name finds this member and not the free
    // function.
    return language_ui::askFind(state, rememberedFind_, &shell::capText, context_.settings, &mainWidget_);
  };
}

void RuleWindowTools::findWord() {
  search_->refresh();
  // The Finder is a temporary; the state of the search is in find_, which is how nextWord can go
  // on with a Finder of its own.
  language::find::Finder(*search_, find_).findWord(askFind());
}

void RuleWindowTools::nextWord() {
  search_->refresh();
  language::find::Finder(*search_, find_).nextWord(askFind());
}

void RuleWindowTools::changeString() {
  search_->refresh();
  // Finder, session and dialog build on each other and are destroyed in reverse order, so the
  // dialog's reference to the session holds to the end. The two texts passed to the session are
  // members of the tools and outlast the dialog.
  language::find::Finder finder(*search_, find_);
  finder.beginChange();
  language::find::ChangeSession session(finder, find_, changeFind_, changeChange_);
  ChangeDialog dialog(session, askFind(), &shell::capText, context_.settings, &mainWidget_);
  // Has to precede exec, as the constructor leaves the boxes empty.
  dialog.openSession();
  dialog.exec();
}

void RuleWindowTools::compareWithStored() {
  RuleWindow* window = activeWindow();
  if (!window) return;
  // Slots past the window's partCount() stay empty strings, so a window with one part fills slot 0
  // and leaves nine empty.
  std::array<QString, 10> open;
  for (int part = 0; part < window->partCount(); ++part) open[part] = window->editor(part)->ruleText();
  const bool sub = window->kind() == WindowKind::Sub;
  // Only a rule of the rule base has a stored side; of it, the parts the rule base marks present.
  const int known = context_.ruleBase.findRule(window->ruleId());
  // A negative index means the rule base does not know the id. A window never named is turned away
  // as well, even if its id happens to match a stored rule.
  if (known < 0 || window->neverNamed()) {
    platform::ui::current().messageBox(shell::msgText(3) + " " + window->ruleId() + " " + shell::msgText(40),
                                       shell::msgText(41), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
    return;
  }
  const std::optional<rulebase::StoredRule> stored = rulebase::readStoredRule(context_.lookup(), window->ruleId());
  // When no stored rule comes back, the command ends here without opening the window.
  if (!stored) return;
  std::array<QString, 10> storedParts;
  for (int part = 0; part < rulebase::PartCount; ++part)
    if (context_.ruleBase.ruleTable[known].has[part]) storedParts[part] = stored->parts[part];
  // Both sides go through the same ruleText with the same sub flag, so they reach the comparison
  // in the same form.
  const language::compare::Comparison comparison =
      language::compare::compareRules(exchange::ruleText(open, sub), exchange::ruleText(storedParts, sub),
                                      sub ? language::compare::RuleKind::Sub : language::compare::RuleKind::Complete);
  // The braces fill headline, left, mark and right in this order. The text numbers do not follow
  // the columns: 125 heads the left one, 123 the marks, 124 the right one.
  CompareWindow compare(comparison,
                        {shell::msgText(154) + " - " + window->ruleId(), shell::msgText(125), shell::msgText(123),
                         shell::msgText(124)},
                        &shell::capText, context_.settings, &mainWidget_);
  compare.exec();
}

}  // namespace zelmo::language_ui
