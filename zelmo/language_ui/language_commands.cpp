// Handlers of the language tools' commands.
#include "zelmo/language_ui/language_commands.h"

#include "zelmo/commands/workbench.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/language_ui/rule_window_tools.h"
#include "zelmo/language_ui/setup_dialog.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <QPointer>
#include <QTimer>

namespace zelmo::language_ui {

namespace {

using commands::Workbench;
using editor::ClipboardAction;
using editor::KeyMode;

// The tools of the main window, made once its rule windows exist.
class ToolsHolder {
 public:
  // Makes the tools on the first call and hands out the same object afterwards, whatever bench is
  // passed then, so a holder serves a single main window. The main window becomes the tools'
  // parent and deletes them; the QPointer then turns null instead of dangling. A bench that is not
  // a MainWindow makes the reference cast throw std::bad_cast.
  RuleWindowTools& get(Workbench& bench) {
    if (!tools_) {
      auto& main = dynamic_cast<shell::MainWindow&>(bench);
      tools_ = new RuleWindowTools(main.ruleWindows(), *main.mdiArea(), main.context(), main);
      RuleWindowTools* tools = tools_;
      // With the tools as context object, the connection ends when they are deleted, so the
      // captured pointer is not used after that.
      QObject::connect(&main, &shell::MainWindow::referencesChanged, tools, [tools] { tools->rereadReferences(); });
    }
    return *tools_;
  }

 private:
  QPointer<RuleWindowTools> tools_;
};

}  // namespace

// Each run of the returned provider makes a holder of its own. The handlers share it by
// shared_ptr, which keeps it alive as long as one of them exists, well after this function has
// returned.
commands::CommandProvider languageCommands() {
  return [](commands::CommandTable& table, Workbench& bench) {
    auto holder = std::make_shared<ToolsHolder>();
    // The main window makes its rule windows after the commands: the tools join them as soon
    // as the event loop runs, before any window can be edited.
    QTimer::singleShot(0, bench.mainWidget(), [holder, &bench] { holder->get(bench); });
    // Turns an action on the tools into a command handler. The tools are fetched at each call and
    // not at binding time, when the rule windows do not exist yet.
    auto with = [holder](std::function<void(RuleWindowTools&)> f) {
      return [holder, f](Workbench& b) { f(holder->get(b)); };
    };
    // The same for actions on a rule window; without an active window the command does nothing.
    // The action also gets the part to work on: with part 3 showing in a complete-rule window it
    // gets 3, in a sub-rule window 0.
    auto withActive = [holder](std::function<void(RuleWindowTools&, editor::RuleWindow&, int)> f) {
      return [holder, f](Workbench& b) {
        RuleWindowTools& tools = holder->get(b);
        editor::RuleWindow* w = dynamic_cast<shell::MainWindow&>(b).ruleWindows().active();
        if (w) f(tools, *w, w->kind() == editor::WindowKind::Complete ? w->currentPart() : 0);
      };
    };

    const commands::Handler setup = [holder](Workbench& b) {
      SetupDialogServices services;
      services.caption = &shell::capText;
      services.message = &shell::msgText;
      // The callback refers to the bench by reference. That holds because the services and the
      // dialog live inside this handler and exec returns before they go.
      services.reformatOpenRules = [&b, holder] {
        // Formatting lets window events run: the commands stay locked meanwhile.
        commands::CommandLockGuard guard(b.commandLock());
        holder->get(b).reformatOpenRules();
      };
      SetupDialog dialog(language::setupSettings(), b.settings(), services, b.mainWidget());
      dialog.exec();
    };
    table.bind("mnuSetup", setup);
    table.bind("tlbSetup_Setup", setup);

    // The plain and the Text rows run the same actions. The clipboard method looks for the active
    // window and its focused control itself, so these rows need no withActive.
    table.bind("mnuCut", with([](RuleWindowTools& t) { t.clipboard(ClipboardAction::Cut); }));
    table.bind("mnuCopy", with([](RuleWindowTools& t) { t.clipboard(ClipboardAction::Copy); }));
    table.bind("mnuPaste", with([](RuleWindowTools& t) { t.clipboard(ClipboardAction::Paste); }));
    table.bind("mnuCutText", with([](RuleWindowTools& t) { t.clipboard(ClipboardAction::Cut); }));
    table.bind("mnuCopyText", with([](RuleWindowTools& t) { t.clipboard(ClipboardAction::Copy); }));
    table.bind("mnuPasteText", with([](RuleWindowTools& t) { t.clipboard(ClipboardAction::Paste); }));
    table.bind("mnuUndo", with([](RuleWindowTools& t) { t.restoreSnapshot(); }));
    table.bind("mnuWordFind", with([](RuleWindowTools& t) { t.findWord(); }));
    table.bind("mnuWordNext", with([](RuleWindowTools& t) { t.nextWord(); }));
    table.bind("mnuWordChange", with([](RuleWindowTools& t) { t.changeString(); }));
    table.bind("tlbEdit_BreakIn", withActive([](RuleWindowTools& t, editor::RuleWindow& w, int p) { t.breakMarks(w, p, KeyMode::Set); }));
    table.bind("tlbEdit_BreakOut", withActive([](RuleWindowTools& t, editor::RuleWindow& w, int p) { t.breakMarks(w, p, KeyMode::Remove); }));
    table.bind("tlbEdit_CommentIn", withActive([](RuleWindowTools& t, editor::RuleWindow& w, int p) { t.comments(w, p, KeyMode::Set); }));
    table.bind("tlbEdit_CommentOut", withActive([](RuleWindowTools& t, editor::RuleWindow& w, int p) { t.comments(w, p, KeyMode::Remove); }));
    // The flag tells the two format commands apart: the menu lays out all parts of the window, the
    // toolbar button the current one. formatWindow works out the current part itself, so the part
    // number is left unused.
    table.bind("mnuFormating", withActive([](RuleWindowTools& t, editor::RuleWindow& w, int) { t.formatWindow(w, false); }));
    table.bind("tlbFormat_Format", withActive([](RuleWindowTools& t, editor::RuleWindow& w, int) { t.formatWindow(w, true); }));
    table.bind("tlbCompare_Compare", with([](RuleWindowTools& t) { t.compareWithStored(); }));
  };
}

}  // namespace zelmo::language_ui
