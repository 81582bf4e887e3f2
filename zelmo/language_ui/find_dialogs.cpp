// The Find and Replace dialogs.
#include "zelmo/language_ui/find_dialogs.h"

#include "platform/settings/settings.h"
#include "platform/ui/guarded.h"
#include "zelmo/language/dialog_positions.h"
#include "zelmo/language/setup_settings.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelmo::language_ui {

using language::find::FindState;
using language::find::Scope;

namespace {

// The modal box behind askFind. A click on a scope is written straight into the caller's FindState
// and so survives Cancel, while the text waits in the edit field until askFind fetches it with
// text() after exec. The state and the store are used by reference; askFind keeps the dialog on
// its own stack, so both outlive it.
class FindDialog : public QDialog {
 public:
  FindDialog(FindState& state, const QString& shown, const TextLookup& caption, platform::settings::SettingsStore& store,
             QWidget* parent)
      : QDialog(parent), store_(store) {
    setObjectName("Find");
    setWindowTitle(caption(105));
    text_ = new QLineEdit(shown);
    text_->setObjectName("txtFind");
    // With the whole text selected, the first key typed replaces the offered text.
    text_->selectAll();
    auto* scopes = new QGroupBox;
    auto* scopeLayout = new QVBoxLayout(scopes);
    auto* group = new QButtonGroup(this);
    const int captions[] = {286, 287, 288};
    for (int i = 0; i < 3; ++i) {
      auto* option = new QRadioButton(caption(captions[i]));
      option->setObjectName(QStringLiteral("optFind%1").arg(i));
      // The button ids are the numbers of the Scope values: captions 286, 287 and 288 belong to
      // the scopes 0, 1 and 2. The click handler casts the id back, so a change to the enum's
      // order must be followed here.
      option->setChecked(static_cast<int>(state.scope) == i);
      group->addButton(option, i);
      scopeLayout->addWidget(option);
    }
    connect(group, &QButtonGroup::idClicked, this, [&state](int id) { state.scope = static_cast<Scope>(id); });
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(caption(61), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    buttons->addButton(caption(62), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(caption(106), text_);
    layout->addLayout(form);
    layout->addWidget(scopes);
    layout->addWidget(buttons);
  }
  QString text() const { return text_->text(); }
  void done(int result) override {
    language::rememberPosition(pos(), "Find", store_);
    QDialog::done(result);
  }

 private:
  platform::settings::SettingsStore& store_;
  QLineEdit* text_;
};

}  // namespace

bool askFind(FindState& state, QString& rememberedText, const TextLookup& caption, platform::settings::SettingsStore& store,
             QWidget* parent) {
  // A search text still in the state goes before the remembered one. Cancel empties the first and
  // leaves the second, so the opening after a Cancel offers the text last confirmed with OK.
  FindDialog dialog(state, state.searchText.isEmpty() ? rememberedText : state.searchText, caption, store, parent);
  if (dialog.exec() != QDialog::Accepted) {
    state.searchText.clear();
    return false;
  }
  // Both take the dialog's text, even an empty one, which is not turned away here although the
  // result is true.
  state.searchText = rememberedText = dialog.text();
  return true;
}

// Builds the Replace window as a face of the session: the boxes report what is typed, the buttons
// run the session's steps, and showState reads back which replacements are allowed. The boxes stay
// empty until openSession is called, which has to happen before exec. Session and store are
// references and must outlive the dialog.
ChangeDialog::ChangeDialog(language::find::ChangeSession& session, language::find::AskFind ask, const TextLookup& caption,
                           platform::settings::SettingsStore& store, QWidget* parent)
    : QDialog(parent), session_(session), ask_(std::move(ask)), store_(store) {
  setObjectName("Change");
  setWindowTitle(caption(250));
  find_ = new QLineEdit;
  find_->setObjectName("txtFind");
  change_ = new QLineEdit;
  change_->setObjectName("txtChange");
  auto* next = new QPushButton(caption(253));
  next->setObjectName("btnNext");
  replace_ = new QPushButton(caption(250));
  replace_->setObjectName("btnChange");
  replaceAll_ = new QPushButton(caption(254));
  replaceAll_->setObjectName("btnChangeAll");
  auto* cancel = new QPushButton(caption(62));
  cancel->setObjectName("btnCancel");
  auto* form = new QFormLayout;
  form->addRow(caption(251), find_);
  form->addRow(caption(252), change_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {next, replace_, replaceAll_, cancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // The window takes the size its layout asks for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // CustomizeWindowHint drops the default title bar hints, so the title and the close button have
  // to be named again.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Enter replaces; Escape cancels.
  for (QPushButton* b : {next, replaceAll_, cancel}) b->setAutoDefault(false);
  // Push buttons in a dialog are auto-default and take Enter over while they have the focus. The
  // other three had that switched off, so Enter stays with this one.
  replace_->setDefault(true);

  // textEdited comes from the user's typing and not from setText, so filling the boxes in
  // openSession is not reported back to the session as an edit.
  connect(find_, &QLineEdit::textEdited, this, [this](const QString& text) {
    session_.editFind(text);
    showState();
  });
  connect(change_, &QLineEdit::textEdited, this, [this](const QString& text) { session_.editChange(text); });
  // The two Replace buttons are brought up to date after the step, when the session's new state
  // can be asked.
  connect(next, &QPushButton::clicked, this, [this] { platform::ui::guarded([&] { session_.next(ask_); }); showState(); });
  connect(replace_, &QPushButton::clicked, this, [this] { platform::ui::guarded([&] { session_.replace(ask_); }); showState(); });
  connect(replaceAll_, &QPushButton::clicked, this, [this] { platform::ui::guarded([&] { session_.replaceAll(); }); showState(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ChangeDialog::openSession() {
  // The session has to be opened first: the box texts and the button states below are read from
  // it.
  session_.open(ask_);
  find_->setText(session_.findText());
  change_->setText(session_.changeText());
  showState();
}

void ChangeDialog::showState() {
  replace_->setEnabled(session_.replaceEnabled());
  replaceAll_->setEnabled(session_.replaceAllEnabled());
}

void ChangeDialog::done(int result) {
  // Each of these dialogs notes its position under its own name; this one uses "Change", matching
  // its object name.
  language::rememberPosition(pos(), "Change", store_);
  QDialog::done(result);
}

}  // namespace zelmo::language_ui
