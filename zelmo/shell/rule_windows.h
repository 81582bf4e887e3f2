// The rule windows of the main window: new windows, opening rules from the database (complete,
// empty and sub rules, at a tab, remembered, by name, again), slots, placement, activation and
// the close with its save question.
#pragma once

#include "zelmo/commands/command_lock.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/editor/window_slots.h"

#include <QObject>

#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace zelmo::shell {

struct ZelmoContext;

// What the save service reports for a window.
enum class SaveOutcome { Saved, Failed, NotAvailable };

class RuleWindows : public QObject {
  Q_OBJECT
 public:
  using StatusPanel = std::function<void(int panel, const QString& text)>;
  RuleWindows(QMdiArea* mdi, ZelmoContext& context, commands::CommandLock& lock, StatusPanel status,
              QObject* parent = nullptr);

  // The saving of a window, filled by the saving subsystem; until then "not available".
  void setSaver(std::function<SaveOutcome(editor::RuleWindow&)> saver) { saver_ = std::move(saver); }
  // How a part's stored text is laid out, and how the editors colour; both optional.
  void setPartFormatter(std::function<QString(const QString& text, const QString& part)> format) {
    formatPart_ = std::move(format);
  }
  void setColouring(editor::Colouring colouring) { colouring_ = std::move(colouring); }
  // How a part's text is coloured and checked, for editors beside the rule windows (a preview);
  // none leaves them plain.
  void setPartColouring(std::function<editor::Colouring(const QString& part)> colouring) {
    partColouring_ = std::move(colouring);
  }
  editor::Colouring partColouring(const QString& part) const {
    return partColouring_ ? partColouring_(part) : editor::Colouring();
  }
  // What the "Key of Bitmap" button of complete-rule windows does.
  void setBitmapPicker(std::function<void(editor::RuleWindow&)> pick) { pickBitmap_ = std::move(pick); }
  // A part's text laid out as the rule windows show it.
  QString formatPart(const QString& text, const QString& part) const { return formatPart_ ? formatPart_(text, part) : text; }
  editor::RuleWindowServices& services() { return services_; }

  // `imported`: the window of an imported rule, whose diagonal starts over after as many
  // windows as the client area has room for.
  editor::RuleWindow* newWindow(editor::WindowKind kind, bool imported = false);
  // Shows the active window's rule, category and author in the status bar again (after
  // windows were filled without being activated anew).
  void showActiveInStatus();
  // Gives the focus to the active child window: a rule window's editor of the current part, or
  // the control last focused in another child. Nothing while no child is active.
  void focusActive();
  // Opens in a new window; a rule open already is brought to the front with a message. The tab
  // (0..9) is selected when given.
  editor::RuleWindow* openCompleteRule(const QString& id, int tab = -1);
  editor::RuleWindow* openSubRule(const QString& id);
  // The rule of a tree node: kind "ComRul", "NulRul" or "SubRul".
  editor::RuleWindow* openFromTree(const QString& kind, const QString& id, int tab);
  // Reads the window's rule again into it; unsaved edits are replaced.
  void reload(editor::RuleWindow& window);
  // Shows the window's rule under the name and category it was saved with; a new name is
  // taken into the window's state and told to the services, so that what follows the rule's
  // name (its undo snapshots) follows it.
  void showSavedAs(editor::RuleWindow& window, const QString& id, const QString& category);
  // "CR-" or "SR-" and the id.
  void openRemembered(const QString& entry);
  // By the list that holds the id: complete, empty, then sub rules.
  bool openByName(const QString& id);

  editor::RuleWindow* active() const;
  // The named window of that kind showing the id, compared as written unless told otherwise.
  editor::RuleWindow* findOpen(editor::WindowKind kind, const QString& id,
                               Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
  editor::WindowSlots& slotsOf(editor::WindowKind kind) { return kind == editor::WindowKind::Complete ? complete_ : sub_; }
  QList<editor::RuleWindow*> openWindows() const;  // complete-rule windows first, by slot
  void closeAll();
  void minimiseAll();

 private:
  editor::RuleWindow* createWindow(editor::WindowKind kind);
  void place(editor::RuleWindow& window, bool imported = false);
  void loadRule(editor::RuleWindow& window, const QString& id);
  void readRule(editor::RuleWindow& window, const QString& id);
  void loadNew(editor::RuleWindow& window, const QString& id);
  void onActivated(QMdiSubWindow* sub);
  bool mayClose(editor::RuleWindow& window);
  void onClosed(editor::RuleWindow& window);
  QString categoryOf(const QString& id) const;
  editor::RuleWindow* focusOpen(editor::WindowKind kind, const QString& id);

  QMdiArea* mdi_;
  ZelmoContext& context_;
  commands::CommandLock& lock_;
  StatusPanel status_;
  editor::RuleWindowServices services_;
  editor::WindowSlots complete_;
  editor::WindowSlots sub_;
  std::function<SaveOutcome(editor::RuleWindow&)> saver_;
  std::function<QString(const QString&, const QString&)> formatPart_;
  std::function<void(editor::RuleWindow&)> pickBitmap_;
  editor::Colouring colouring_;
  std::function<editor::Colouring(const QString& part)> partColouring_;
};

}  // namespace zelmo::shell
