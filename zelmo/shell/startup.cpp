// The start-up steps in their order, with the box each failure shows before the program ends.
#include "zelmo/shell/startup.h"

#include "platform/ui/events.h"
#include "platform/ui/ui_services.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/rulebase/rule_base_loader.h"
#include "zelmo/shell/about_box.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/messages.h"
#include "zelmo/shell/search_path.h"
#include "zelmo/shell/splash_window.h"
#include "zelmo/shell/text_tables.h"
#include "zelmo/shell/undo_snapshots.h"

#include <QApplication>
#include <QProgressBar>

namespace zelmo::shell {

StartupFailure::StartupFailure(const QString& text, const QString& title)
    : std::runtime_error(text.toStdString()), title_(title) {}

namespace starting {

namespace {

// "Database <name> is not existing in ODBC" / "Aplication will be canceled !", title "Loading",
// followed by why the database could not be read (an empty file, one held by another
// program, ...), so that the user learns what to mend.
StartupFailure databaseMissing(const QString& database, const language::ReferenceLoadError& e) {
  QString text = msgText(48) + ' ' + database + ' ' + msgText(50) + '\n' + msgText(110);
  if (!e.detail().isEmpty()) text += QStringLiteral("\n\n") + e.detail();
  return {text, msgText(51)};
}

void step(SplashWindow* splash, const QString& text) {
  if (splash) splash->setStep(text);
}

}  // namespace

std::unique_ptr<MainWindow> startUp(ZelmoContext& context, SplashWindow* splash,
                                    const std::vector<commands::CommandProvider>& providers) {
  undoCaretList() = {UndoCaretEntry{}};
  addHostPathToEnvironment(context.registry);
  try {
    context.connections.open();
  } catch (const std::exception& e) {
    throw StartupFailure(QString::fromUtf8(e.what()), QStringLiteral("Zelmo"));
  }
  if (splash) {
    splash->show();
    platform::ui::processEvents();
  }
  // Snapshots left by an earlier run; one that cannot be deleted is left for the next start.
  // Those of another running Zelmo are its own.
  const QString snapshots = snapshotFolder();
  undo_bas::deleteSnapshots(QString(), snapshots);
  undo_bas::removeAbandonedSnapshots(snapshotBase());

  step(splash, QStringLiteral("Loading Language Support"));
  try {
    mutableTexts().fill(readErrorMessageRows(context.connections.get(db_names::kControlStructure)));
  } catch (const std::exception& e) {
    // Followed by why, as a database the later steps cannot read is: the user learns what to mend.
    throw StartupFailure(textLoadFailureText() + QStringLiteral("\n\n") + QString::fromUtf8(e.what()), TextTables::defaultMessage(51));
  }
  try {
    context.settings.saveSetting(language::kSettingsApp, "Color", "QforDesigner", "0");
  } catch (const std::exception&) {
    // The switch then keeps its stored value; nothing else depends on the write.
  }

  step(splash, capText(230));
  try {
    context.references.loadFunctionNames();
    context.references.loadClasses();
    context.references.loadInputParams();
  } catch (const language::ReferenceLoadError& e) {
    throw databaseMissing(msgText(49), e);
  }
  step(splash, capText(231));
  try {
    context.references.loadRoles();
  } catch (const language::ReferenceLoadError& e) {
    showDbError(e.database(), QString(), DbErrorConsequence::CheckSource, e.detail());
    throw StartupFailure(QString(), QString());
  }
  step(splash, capText(238));
  try {
    context.references.loadTables();
  } catch (const language::ReferenceLoadError& e) {
    throw databaseMissing(e.database(), e);
  }

  // Taken before the rules are read: a file put in its place later is one the start never read.
  context.openedRules = platform::db::fileIdentity(
      platform::db::databasePathFromConnectionString(context.connections.get(db_names::kRules)).toStdString());
  rulebase::RuleBaseLoader loader(context.lookup(), context.ruleBase);
  QProgressBar* bar = splash ? splash->progress() : nullptr;
  auto progress = [bar](int position, int count) {
    if (!bar) return;
    bar->setRange(1, std::max(1, count));
    bar->setValue(position);
  };
  try {
    loader.loadAuthors();
    step(splash, capText(232));
    loader.loadCategories();
    step(splash, capText(233));
    loader.loadRuleIndex();
    if (bar) bar->show();
    step(splash, capText(234));
    loader.loadRuleParts(progress);
    step(splash, capText(236));
    loader.resolveDependsOn(progress);
    step(splash, capText(235));
    loader.buildUsedBy(progress);
    step(splash, capText(237));
    if (bar) bar->hide();
    loader.classifyRules();
  } catch (const std::exception& e) {
    throw StartupFailure(QString::fromUtf8(e.what()), msgText(51));
  }

  auto window = std::make_unique<MainWindow>(context, providers);
  window->load(splash);
  return window;
}

}  // namespace starting

int runZelmo(int argc, char** argv, const std::vector<commands::CommandProvider>& providers) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Zelmo");
  QApplication::setWindowIcon(programIcon());
  QApplication::setQuitOnLastWindowClosed(false);
  // The rule database may be held by another program: its waits keep the windows painted.
  platform::ui::paintWhileDatabasesWait();
  ZelmoContext context(platform::registry::Registry::fromEnvironment());
  std::unique_ptr<MainWindow> window;
  {
    SplashWindow splash;
    try {
      window = starting::startUp(context, &splash, providers);
    } catch (const StartupFailure& failure) {
      splash.hide();
      if (!failure.text().isEmpty())
        platform::ui::current().messageBox(failure.text(), failure.title(), platform::ui::Buttons::Ok,
                                           platform::ui::Icon::Critical);
      return 1;
    } catch (const std::exception& e) {
      splash.hide();
      platform::ui::current().messageBox(QString::fromUtf8(e.what()), QStringLiteral("Zelmo"),
                                         platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
      return 1;
    }
  }
  return QApplication::exec();
}

}  // namespace zelmo::shell
