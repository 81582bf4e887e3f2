// The complete-rule and sub-rule windows: layout, captions and icons, modified marks, the key
// order of the part editors and the close with its question.
#include "zelmo/editor/rule_window.h"

#include "platform/ui/scrolling_content.h"
#include "zelmo/language/twips.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelmo::editor {

using language::kTwipsPerPixel;

namespace {

// The four window icons: a page with the kind's letter, with a red corner while modified.
QIcon kindIcon(WindowKind kind, bool modified) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor("#495057"));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 0.5, 11, 15));
  QFont font = p.font();
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kind == WindowKind::Complete ? QColor("#2e6da4") : QColor("#2b8a3e"));
  p.drawText(QRect(2, 1, 12, 15), Qt::AlignCenter, kind == WindowKind::Complete ? "C" : "S");
  // The dot is painted last so that it lies over the page's lower right corner.
  if (modified) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#c92a2a"));
    p.drawEllipse(QRectF(9, 9, 7, 7));
  }
  return QIcon(pixmap);
}

}  // namespace

// An index in this list is the part number used for the tabs, editors_, partMarks_ and
// undoPending_ alike, so a change of order here renumbers the parts everywhere.
const std::array<QString, RuleWindow::kPartCount>& RuleWindow::partNames() {
  static const std::array<QString, kPartCount> names = {"P", "Q", "D", "A", "T", "TPQ", "TPG", "TPS", "Convert", "NF"};
  return names;
}

QString RuleWindow::captionPrefix(WindowKind kind) {
  return kind == WindowKind::Complete ? QStringLiteral("C. Rule : ") : QStringLiteral("SubRule : ");
}

// A sub-rule window has a single editor, held as part 0, and neither tabs nor boxes. Methods
// shared by both kinds must therefore test tabs_ before using it.
RuleWindow::RuleWindow(WindowKind kind, int slot, const RuleWindowServices& services, QWidget* parent)
    : QWidget(parent), kind_(kind), slot_(slot), services_(services) {
  setObjectName(kind == WindowKind::Complete ? "CompletRule" : "SubRule");
  setAttribute(Qt::WA_DeleteOnClose);
  // Tiled among many, the window may be smaller than its parts and boxes need: it scrolls then.
  QWidget* content = platform::ui::scrollingContent(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(2, 2, 2, 2);
  if (kind == WindowKind::Sub) {
    editors_[0] = makeEditor(0);
    editors_[0]->setObjectName("RTB_SR");
    layout->addWidget(editors_[0]);
    resize(4680 / kTwipsPerPixel, 5460 / kTwipsPerPixel);
  } else {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("SSTComRul");
    for (int part = 0; part < kPartCount; ++part) {
      editors_[part] = makeEditor(part);
      editors_[part]->setObjectName(QStringLiteral("RTB_CR%1").arg(part));
      tabs_->addTab(editors_[part], partNames()[part]);
    }
    // Connected after the tabs are added, so the change signal of the first tab does not pull the
    // focus while the window is being built. Later, switching tabs puts the caret into the part's
    // editor unless the tabs are disabled or the window is minimized.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int part) {
      if (tabs_->isEnabled() && !isMinimized()) editors_[part]->setFocus();
    });
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    auto* versionLabel = new QLabel("Version", this);
    versionLabel->setObjectName("lblVersion");
    // The "0" is in place before textChanged is connected below, so a new window does not start
    // out modified.
    version_ = new QLineEdit("0", this);
    version_->setObjectName("txtVersion");
    version_->setMaximumWidth(80);
    // The button that opens the picker names the box beside it; a label would say it twice.
    bitmapButton_ = new QPushButton("Key of Bitmap", this);
    bitmapButton_->setObjectName("btnBMPKey");
    bitmapKey_ = new QLineEdit("0", this);
    bitmapKey_->setObjectName("txtBMPKey");
    bitmapKey_->setAlignment(Qt::AlignRight);
    bitmapKey_->setMaximumWidth(80);
    row->addWidget(versionLabel);
    row->addWidget(version_);
    row->addStretch(1);
    row->addWidget(bitmapButton_);
    row->addWidget(bitmapKey_);
    layout->addLayout(row);
    // The boxes always mark, whoever changes them.
    connect(version_, &QLineEdit::textChanged, this, [this] {
      // Code that fills the boxes when loading a rule sets these marks as well; markSaved() clears
      // them.
      versionMark_ = true;
      updateTitleAndIcon();
    });
    connect(bitmapKey_, &QLineEdit::textChanged, this, [this] {
      bitmapKeyMark_ = true;
      updateTitleAndIcon();
    });
    resize(6975 / kTwipsPerPixel, 6075 / kTwipsPerPixel);
  }
  updateTitleAndIcon();
}

CodeEditor* RuleWindow::makeEditor(int part) {
  auto* editor = new CodeEditor(this);
  // The hook carries its part number, so one handleKey() serves all editors. isOwnKey() tells
  // which keys must not go to a main window shortcut.
  editor->setKeyHook([this, part](QKeyEvent* e) { return handleKey(part, e); }, &RuleWindow::isOwnKey);
  connect(editor, &CodeEditor::ruleTextChanged, this, [this, part] {
    // writePart() switches liveChanges_ off while it loads text, so only other changes mark the
    // part.
    if (liveChanges_) markPartModified(part);
  });
  connect(editor, &CodeEditor::rightButtonReleased, this, [this](const QPoint& at) {
    if (services_.textMenu) services_.textMenu(at);
  });
  return editor;
}

QString RuleWindow::caption() const { return captionPrefix(kind_) + ruleId_; }

void RuleWindow::showRule(const QString& id, const QString& category) {
  ruleId_ = id;
  category_ = category;
  neverNamed_ = false;
  updateTitleAndIcon();
}

void RuleWindow::showUntitled() {
  // The slot number tells unnamed windows of a kind apart: slot 2 gives "UntitledC2" or
  // "UntitledS2".
  ruleId_ = (kind_ == WindowKind::Complete ? "UntitledC" : "UntitledS") + QString::number(slot_);
  category_ = kind_ == WindowKind::Complete ? QStringLiteral("Untitled") : QStringLiteral("Subrules");
  neverNamed_ = true;
  updateTitleAndIcon();
}

int RuleWindow::currentPart() const { return tabs_ ? tabs_->currentIndex() : 0; }

void RuleWindow::setCurrentPart(int part) {
  // A number out of range, or a window without tabs, leaves everything as it is.
  if (tabs_ && part >= 0 && part < kPartCount) tabs_->setCurrentIndex(part);
}

bool RuleWindow::partsModified() const {
  return std::any_of(partMarks_.begin(), partMarks_.begin() + partCount(), [](bool m) { return m; });
}

bool RuleWindow::isModified() const { return partsModified() || versionMark_ || bitmapKeyMark_; }

void RuleWindow::markPartModified(int part) {
  // Only the first change after a save refreshes the title and icon; without this return every
  // keystroke would draw the icon anew.
  if (partMarks_[part]) return;
  partMarks_[part] = true;
  updateTitleAndIcon();
}

void RuleWindow::markSaved() {
  // All marks are cleared before the single refresh, so receivers of modifiedChanged never see a
  // half-cleared state.
  partMarks_ = {};
  versionMark_ = bitmapKeyMark_ = false;
  updateTitleAndIcon();
}

QIcon RuleWindow::icon() const { return kindIcon(kind_, isModified()); }

void RuleWindow::updateTitleAndIcon() {
  const QIcon current = icon();
  setWindowTitle(caption());
  setWindowIcon(current);
  // Inside an MDI area the frame has a title and icon of its own to keep in step. Without such a
  // parent the cast gives null and only the window itself is updated.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    sub->setWindowTitle(caption());
    sub->setWindowIcon(current);
  }
  // Sent at every refresh, also when only the name changed, so a receiver has to ask isModified()
  // for the state.
  emit modifiedChanged();
}

void RuleWindow::writePart(int part, const QString& text) {
  // The former value is put back rather than true, so a caller that had already switched marking
  // off keeps it off. The text signal arrives within setRuleText(), so the flag covers it.
  const bool live = liveChanges_;
  liveChanges_ = false;
  editors_[part]->setRuleText(text);
  liveChanges_ = live;
}

QString wordAt(QStringView text, qsizetype position) {
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  // The search runs from the caret both ways up to a blank, so a caret just behind a word still
  // finds it. In "if fSum(x)" position 5 gives "fSum(x)"; between two blanks the result is empty.
  qsizetype start = std::clamp<qsizetype>(position, 0, text.size());
  qsizetype end = start;
  while (start > 0 && !blank(text[start - 1])) --start;
  while (end < text.size() && !blank(text[end])) ++end;
  return text.sliced(start, end - start).toString();
}

namespace {
// Ctrl, Shift, Alt and the like pressed alone: the start of a combination, not a keystroke.
bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta: return true;
    default: return false;
  }
}
}  // namespace

// The keys of a part editor, in this order: the pending undo snapshot, F1, F9, F7, the
// clipboard keys, Delete; the clipboard and undo keys never reach the editor itself.
// The pending snapshot waits for a real keystroke: the Ctrl of Ctrl+U would otherwise take the
// text as it stands just before Undo restores it, and Undo would change nothing.
bool RuleWindow::handleKey(int part, QKeyEvent* e) {
  if (isModifierKey(e->key())) return false;
  // The flag was set by an earlier Delete. By the next real key that deletion is done, so the
  // snapshot holds its result.
  if (undoPending_[part]) {
    if (services_.saveUndoSnapshot) services_.saveUndoSnapshot(*this, part);
    undoPending_[part] = false;
  }
  // Other flags, such as the keypad's, are dropped so that the exact comparisons below still
  // match.
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = e->key();
  CodeEditor* editor = editors_[part];
  if (key == Qt::Key_F1) {
    const QString word = wordAt(editor->ruleText(), editor->caretPosition()).trimmed();
    // The leading "f" is cut off: "fSum" asks for help on "Sum". F1 is taken from the editor even
    // when no such word is there.
    if (word.startsWith(u'f') && services_.functionHelp) services_.functionHelp(word.mid(1));
    return true;
  }
  if (key == Qt::Key_F9 || key == Qt::Key_F7) {
    const auto& service = key == Qt::Key_F9 ? services_.breakMarks : services_.comments;
    // The plain key sets and Shift removes. With Ctrl or Alt nothing is done, yet the key is still
    // taken.
    if (service && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))
      service(*this, part, mods == Qt::NoModifier ? KeyMode::Set : KeyMode::Remove);
    return true;
  }
  auto clip = [&](ClipboardAction action) {
    // A clipboard service replaces the editor's own actions entirely; they are only the fallback.
    if (services_.clipboard) services_.clipboard(*this, action);
    else if (action == ClipboardAction::Copy) editor->copy();
    else if (action == ClipboardAction::Cut) editor->cut();
    else editor->paste();
    return true;
  };
  if (mods == Qt::ControlModifier) {
    if (key == Qt::Key_Insert || key == Qt::Key_C) return clip(ClipboardAction::Copy);
    if (key == Qt::Key_V) return clip(ClipboardAction::Paste);
    if (key == Qt::Key_X) return clip(ClipboardAction::Cut);
    // Taken without doing anything, because Scintilla would otherwise run its own undo on this
    // key.
    if (key == Qt::Key_Z) return true;
  }
  if (mods == Qt::ShiftModifier && key == Qt::Key_Insert) return clip(ClipboardAction::Paste);
  // The hook runs before the editor deletes, so a snapshot taken now would hold the old text. Only
  // the flag is set, and false lets the Delete through.
  if (key == Qt::Key_Delete && services_.undoActive && services_.undoActive()) undoPending_[part] = true;
  return false;
}

// The keys handleKey() takes from the editor: F1, F7, F9 and the clipboard keys.
bool RuleWindow::isOwnKey(const QKeyEvent& e) {
  // This must mirror handleKey(): a key taken there but missing here would go to a main window
  // command with the same shortcut. Delete is left out because handleKey() only watches it. The
  // function keys count with any modifier, the others only with those handleKey() tests.
  const Qt::KeyboardModifiers mods = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  switch (e.key()) {
    case Qt::Key_F1:
    case Qt::Key_F7:
    case Qt::Key_F9: return true;
    case Qt::Key_Insert: return mods == Qt::ControlModifier || mods == Qt::ShiftModifier;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z: return mods == Qt::ControlModifier;
    default: return false;
  }
}

// Without a mayClose service the window closes unasked.
bool RuleWindow::askClose() { return !services_.mayClose || services_.mayClose(*this); }

void RuleWindow::closeEvent(QCloseEvent* event) {
  if (!askClose()) {
    event->ignore();
    return;
  }
  event->accept();
  // Reached only for an accepted close. The window deletes itself on closing, so the service must
  // not keep the reference it is given.
  if (services_.closed) services_.closed(*this);
}

}  // namespace zelmo::editor
