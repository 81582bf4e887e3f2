// The Find dialog (search text and scope) and the Replace dialog (find and change boxes,
// Next, Replace, Replace All) over the search of the open rule windows.
#pragma once

#include "zelmo/language/find_replace.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::language_ui {

using TextLookup = std::function<QString(int)>;

// Shows the Find dialog modally: OK sets the search text (and remembers it for the next
// opening), Cancel empties it; the scope changes as soon as an option is clicked. Returns
// whether OK was pressed.
bool askFind(language::find::FindState& state, QString& rememberedText, const TextLookup& caption,
             platform::settings::SettingsStore& store, QWidget* parent);

class ChangeDialog : public QDialog {
  Q_OBJECT
 public:
  ChangeDialog(language::find::ChangeSession& session, language::find::AskFind ask, const TextLookup& caption,
               platform::settings::SettingsStore& store, QWidget* parent = nullptr);

  // Fills the boxes and, without a search text, searches the find box's text once.
  void openSession();

 protected:
  void done(int result) override;

 private:
  void showState();

  language::find::ChangeSession& session_;
  language::find::AskFind ask_;
  platform::settings::SettingsStore& store_;
  QLineEdit* find_;
  QLineEdit* change_;
  QPushButton* replace_;
  QPushButton* replaceAll_;
};

}  // namespace zelmo::language_ui
