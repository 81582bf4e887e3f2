// The Syntaxe and Dependies commands and the evaluation of part Q for the dialog-page check.
#include "zelmo/shell/check_commands.h"

#include "platform/db/db.h"
#include "platform/ui/ui_services.h"
#include "zelmo/debugger/q_evaluation.h"
#include "zelmo/debugger/token_check.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/language/token_checks.h"
#include "zelmo/shell/debug_controller.h"
#include "zelmo/shell/debug_presenter.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/messages.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <memory>

namespace zelmo::shell {
namespace {

// Checks the active complete rule for two menu commands and evaluates a part Q on the debugger's
// engine. A command takes the part texts from the window's editors and passes them, with callbacks
// for messages, prompts, tables and Q, to the dependency check, then shows the box it may return.
// The Q callback loads the function signatures, runs the rows, and resets the host lookups
// afterwards.
constexpr int kPartQ = 1, kPartD = 2, kPartA = 3;
// Text numbers for msgText, used in the box titles and database errors below.
constexpr int kCheckTitle = 77, kPromptDatabase = 53, kDatabaseTitle = 48;

// Checks the active complete rule and shows the result; other windows pass without a box.
void checkActiveRule(MainWindow& window, designer::CheckMode mode) {
  editor::RuleWindow* rule = window.ruleWindows().active();
  if (!rule || rule->kind() != editor::WindowKind::Complete) return;
  ZelmoContext& context = window.context();
  // The caption prompts are read once per check; an unreadable table makes every caption wrong.
  const auto prompts = std::make_shared<language::PromptCatalogue>(
      language::PromptCatalogue::databaseReader(context.lookup()), [](const QString&, const QString& error) {
        showDbError(msgText(kPromptDatabase), QStringLiteral("ErrorMessages"), DbErrorConsequence::SetFalse, error);
      });
  designer::CheckServices services;
  services.message = &msgText;
  // The lambda shares ownership of the catalogue, so its cache lasts as long as the services. A
  // lookup without a value counts as not a prompt.
  services.isUserPrompt = [prompts](int n) { return prompts->contains(language::PromptClass::Ups, n).value_or(false); };
  services.isKnownTable = [&context](const QString& reference) { return context.references.isKnownTable(reference); };
  services.runQ = [&window](const designer::TokenRows& rows) { return evaluatePartQ(window, rows); };
  // Reads the editors themselves, so edits not yet saved are checked too.
  const auto text = [rule](int part) { return rule->editor(part)->ruleText(); };
  const designer::CheckOutcome outcome =
      designer::checkDependencies(text(kPartD), text(kPartA), text(kPartQ), mode, false, false, services);
  if (outcome.box)
    platform::ui::current().messageBox(*outcome.box, msgText(kCheckTitle), platform::ui::Buttons::Ok,
                                       platform::ui::Icon::Critical);
}

}  // namespace

// The handlers keep a reference to the window, so it must outlive their use in the table. The two
// commands differ only in the check mode.
void bindCheckCommands(commands::CommandTable& table, MainWindow& window) {
  table.bind(QStringLiteral("mnuSyntaxe"), [&window](commands::Workbench&) { checkActiveRule(window, designer::CheckMode::AD); });
  table.bind(QStringLiteral("mnuDependencies"),
             [&window](commands::Workbench&) { checkActiveRule(window, designer::CheckMode::ADQ); });
}

designer::QRun evaluatePartQ(MainWindow& window, const designer::TokenRows& rows) {
  ZelmoContext& context = window.context();
  DebugController& debugging = window.debugger();
  debugger::SignatureTables signatures;
  try {
    // Loaded before the engine is touched, so a failure here shows its box and returns an empty
    // result without running a row.
    signatures = debugger::loadSignatures(context.lookup());
  } catch (const platform::db::DbError& error) {
    debugging.presenter().error(msgText(kDatabaseTitle) + u' ' + db_names::kZelmo + u'\n' + error.message());
    return {};
  }
  // No database stays open after the command, also when a row throws: saving and the exit's
  // compaction need them.
  struct CloseAfter {
    // Declared before the evaluation, so its destructor resets the lookups on a normal return and
    // on an exception alike.
    debugger::HostLookups& host;
    ~CloseAfter() { host.reset(); }
  } closeAfter{debugging.host()};
  // The signatures are moved in, since nothing here needs them after the run.
  const debugger::QEvaluation run = debugger::evaluatePartQ(
      debugging.session().engine(), rows, std::move(signatures),
      [&host = debugging.host()](const QString& token) { return debugger::isListedTokenValid(token, host); });
  designer::QRun q{run.ranThrough, {}};
  // Copies the debugger's rows into the designer's own row type, in the same order.
  for (const debugger::StackRow& row : run.statement) q.stack.append({row.type, row.value, row.extra});
  return q;
}

}  // namespace zelmo::shell
