// The main window's commands that reach other databases and files: export and import of rules
// through exchange files, the prompt and caption browser and the joint-picture explorer.
#include "zelmo/shell/main_window.h"

#include "platform/db/db.h"
#include "platform/process/process.h"
#include "platform/ui/ui_services.h"
#include "zelmo/bitmaps/bitmap_explorer.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/exchange/export_dialogs.h"
#include "zelmo/exchange/import_dialog.h"
#include "zelmo/exchange/import_report.h"
#include "zelmo/exchange/import_store.h"
#include "zelmo/language/dialog_positions.h"
#include "zelmo/prompts/prompt_dialogs.h"
#include "zelmo/rulebase/rule_version.h"
#include "zelmo/rulebase/stored_rule.h"
#include "zelmo/saving/save_rule.h"
#include "zelmo/shell/progress_window.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <QHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <algorithm>
#include <array>
#include <stdexcept>

namespace zelmo::shell {
namespace {

using commands::CommandRow;
using commands::Workbench;
using editor::RuleWindow;
using editor::WindowKind;
using platform::ui::Buttons;
using platform::ui::Icon;

const QString kRuleFiles = QStringLiteral("RULE files (*.rul *.mdb)|*.rul;*.mdb");

platform::ui::UiServices& ui() { return platform::ui::current(); }
void inform(const QString& text) { ui().messageBox(text, msgText(1), Buttons::Ok, Icon::Information); }

// A rule as its window holds it, unsaved edits included.
exchange::ExportRecord recordOf(const RuleWindow& window, const rulebase::RuleBase& base) {
  using exchange::ExportRecord;
  ExportRecord r;
  r.setText(ExportRecord::JointId, window.ruleId());
  r.setText(ExportRecord::Subtypename, window.category());
  for (int part = 0; part < window.partCount(); ++part) r.setPart(part, window.editor(part)->ruleText());
  for (const rulebase::RuleRecord& entry : base.ruleTable)
    if (entry.jointId.compare(window.ruleId(), Qt::CaseInsensitive) == 0) {
      r.setText(ExportRecord::JointName, entry.jointName);
      r.setText(ExportRecord::Contents, entry.contents);
      r.setText(ExportRecord::OwnerText, entry.ownerText);
      r.setVersion(entry.version);
      break;
    }
  if (window.kind() == WindowKind::Complete) {
    // A box that holds no such number exports nothing rather than a key or version it does not show.
    const QString keyBox = window.bitmapKeyBox()->text(), versionBox = window.versionBox()->text();
    const std::optional<int32_t> key = saving::boxWholeNumber(keyBox), version = saving::boxVersion(versionBox);
    if (!key) throw std::runtime_error((saving::keyThatDoesNotFit(keyBox) + QStringLiteral("\nThe rule was not exported.")).toStdString());
    if (!version)
      throw std::runtime_error(
          (rulebase::versionThatDoesNotFit(versionBox.trimmed()) + QStringLiteral("\nThe rule was not exported.")).toStdString());
    r.setBitmapKey(*key);
    r.setVersion(*version);
  }
  return r;
}

// Whether a rule window holds a rule just stored as it was stored: its parts, the Version and
// Key of Bitmap boxes as a save reads them, its author and descriptions. Such a window has
// nothing left to save.
bool holdsAsStored(const RuleWindow& window, const editor::RuleWindowState& state, const exchange::StoredRule& rule) {
  const bool sub = window.kind() == WindowKind::Sub;
  std::array<QString, 10> parts;
  for (int part = 0; part < window.partCount(); ++part) parts[static_cast<size_t>(part)] = window.editor(part)->ruleText();
  if (!exchange::sameRule(rule.texts, exchange::ruleText(parts, sub))) return false;
  if (!sub) {  // a sub-rule window shows no version or key
    const std::optional<int32_t> key = saving::boxWholeNumber(window.bitmapKeyBox()->text());
    if (saving::boxVersion(window.versionBox()->text()) != rule.version || !key || std::max(*key, 0) != rule.bitmapKey) return false;
  }
  return state.authorText == rule.authorText && state.jointName == rule.jointName && state.contents == rule.contents &&
         state.jointName2nd == rule.jointName2nd;
}

// Replaces a row's handler and makes it run under the command lock.
void bindLocked(commands::CommandTable& table, const QString& id, commands::Handler handler) {
  if (const CommandRow* row = table.find(id)) {
    CommandRow locked = *row;
    locked.flags |= commands::RunsLocked;
    locked.handler = std::move(handler);
    table.add(std::move(locked));
  }
}

}  // namespace

void MainWindow::bindExchangeRows() {
  auto environment = [this] {
    exchange::ExportEnvironment env;
    env.ruleBase = &context_.ruleBase;
    env.referenceLists = &context_.references;
    env.connectionString = context_.lookup();
    env.databasePath = [this](const QString& name) {
      const QString path = dataSourcePath(listAllDataSources(context_.connections, context_.registry), name);
      // The environment's own database is known to the connection service only.
      return path.isEmpty() ? platform::db::databasePathFromConnectionString(context_.connections.get(name)) : path;
    };
    // A call names its rule in any letter case: ids are one rule whatever their case.
    env.openWindowRule = [this](const QString& id) -> std::optional<exchange::ExportRecord> {
      for (WindowKind kind : {WindowKind::Complete, WindowKind::Sub})
        if (RuleWindow* w = ruleWindows_->findOpen(kind, id, Qt::CaseInsensitive)) return recordOf(*w, context_.ruleBase);
      return std::nullopt;
    };
    env.chooseFile = [] { return ui().saveFileName(capText(18), kRuleFiles, {}, QStringLiteral("rul")); };
    env.confirm = [this](exchange::ExportChoice& choice) {
      exchange::ExportConfirmDialog dialog(choice, &capText, this);
      return language::execRememberingPosition(dialog, "Export", context_.settings) == QDialog::Accepted;
    };
    env.showProgress = [this](int min, int max, int text) { working::showWorking(min, max, min, msgText(text), this); };
    env.setProgress = [](int value, int text) {
      working::setWorkingValue(value, {});
      working::setWorkingText(msgText(text));
    };
    env.hideProgress = [] { working::hideWorking(); };
    env.inform = &inform;
    env.messageText = &msgText;
    return env;
  };

  bindLocked(commands_, QStringLiteral("mnuSaveTXT"), [this, environment](Workbench&) {
    RuleWindow* window = ruleWindows_->active();
    if (!window) return;
    exchange::exportRules(exchange::ExportMode::Actual, recordOf(*window, context_.ruleBase), {}, environment());
  });
  bindLocked(commands_, QStringLiteral("mnuExportAll"), [this, environment](Workbench&) {
    QStringList names;
    {
      exchange::ExportSelectDialog dialog(context_.ruleBase, &capText, this);
      if (language::execRememberingPosition(dialog, "ExportSelect", context_.settings) != QDialog::Accepted) return;
      names = dialog.chosen();
    }
    exchange::exportRules(exchange::ExportMode::Select, std::nullopt, names, environment());
  });
  bindLocked(commands_, QStringLiteral("mnuOpen"), [this, environment](Workbench&) { importRules(environment().databasePath); });
}

void MainWindow::importRules(const std::function<QString(const QString&)>& databasePath) {
  const std::optional<QString> file = ui().openFileName(capText(9), kRuleFiles);
  if (!file || file->isEmpty()) return;
  const QString rules = context_.connections.get(db_names::kRules);
  exchange::ImportList list;
  QList<exchange::ImportTableEntry> tables;
  QStringList refused;
  try {
    const auto windowText = [this](const QString& id, bool sub) -> std::optional<exchange::RuleText> {
      RuleWindow* w = ruleWindows_->findOpen(sub ? WindowKind::Sub : WindowKind::Complete, id);
      if (!w) return std::nullopt;
      std::array<QString, 10> parts;
      for (int part = 0; part < w->partCount(); ++part) parts[static_cast<size_t>(part)] = w->editor(part)->ruleText();
      return exchange::ruleText(parts, sub);
    };
    working::showWorking(0, 1, 0, capText(225), this);
    list = exchange::readImportList(*file, context_.ruleBase, rules, windowText,
                                    [](int value, int max) { working::setWorkingMax(max), working::setWorkingValue(value, {}); });
    tables = exchange::readImportTables(*file, databasePath, language::kCatalogueDatabases, refused);
    working::hideWorking();
  } catch (const std::exception& e) {
    working::hideWorking();
    ui().messageBox(QString::fromUtf8(e.what()), capText(107), Buttons::Ok, Icon::Critical);
    return;
  }
  if (!refused.isEmpty()) inform(QStringLiteral("Not offered for import:\r\n%1").arg(refused.join(QStringLiteral("\r\n"))));

  const auto isOpen = [this](const QString& id) {
    return ruleWindows_->findOpen(WindowKind::Complete, id) || ruleWindows_->findOpen(WindowKind::Sub, id);
  };
  exchange::ImportChoice choice;
  {
    // Closed before anything is imported: what it holds for a long list goes with it.
    exchange::ImportDialog dialog(list, tables, context_.ruleBase, isOpen, &capText, &msgText, this);
    if (language::execRememberingPosition(dialog, "Import", context_.settings) != QDialog::Accepted) return;
    choice = dialog.choice();
  }
  // The rules to show are read in full before anything is written; those to save as they are stored.
  const exchange::RulesToOpen toOpen = exchange::rulesToOpen(list, choice);
  QList<exchange::ImportRow> shown;  // the rules of toOpen.rows, in its order
  try {
    working::showWorking(0, 1, 0, capText(225), this);
    shown = exchange::readImportRows(*file, list, toOpen.rows, context_.ruleBase);
    working::hideWorking();
  } catch (const std::exception& e) {
    working::hideWorking();
    ui().messageBox(QString::fromUtf8(e.what()), capText(107), Buttons::Ok, Icon::Critical);
    return;
  }

  QSet<QString> shownIds;  // of the rules that get a window
  for (const exchange::ImportRow& row : shown) shownIds.insert(row.id());
  QStringList failures;
  QList<exchange::ImportTableEntry> chosenTables;
  for (int i = 0; i < tables.size(); ++i)
    if (choice.table[i]) chosenTables.append(tables[i]);
  // Rules are stored first, so that a window shows "saved" only for a rule really in the database.
  QStringList stored;
  QHash<QString, rulebase::RuleStamp> storedStamps;  // of the stored rules a window shows
  QStringList storedTables;  // only these are followed and told as stored
  QString stopped;  // why the import ended before its last step
  QStringList notDurable;  // stored, but the disk reported an error while making it durable
  try {
    if (!chosenTables.isEmpty())
      failures += exchange::importTables(
          *file, chosenTables, databasePath,
          [](const exchange::ImportTableEntry& t) {
            return ui().messageBox(QStringLiteral("The table %1 exists in %2. Replace it with the table of the exchange file?").arg(t.table, t.dataSource),
                                   capText(107), Buttons::YesNo, Icon::Question) == platform::ui::MessageResult::Yes;
          },
          {}, &storedTables, &notDurable);
    if (choice.messages)
      failures += exchange::importMessages(*file, databasePath(QStringLiteral("MIRELCONTROLSTRUCTURE")), &notDurable);
    // The categories go with the rules, in one transaction: both are stored, or neither.
    const bool categories = choice.open.contains(true);
    if (const QList<int> toSave = exchange::rulesToSave(list, choice); !toSave.isEmpty()) {
      working::showWorking(0, static_cast<int>(toSave.size()), 0, QStringLiteral("save extract to DB"), this);
      try {
        const exchange::StoreResult result = exchange::storeImportedRules(
            *file, list, toSave, rules, context_.ruleBase,
            {{},
             {},
             [this](const exchange::StoredRule& rule) {
               RuleWindow* w = ruleWindows_->findOpen(rule.subRule ? WindowKind::Sub : WindowKind::Complete, rule.id);
               if (!w) return;
               editor::RuleWindowState& state = ruleWindows_->slotsOf(w->kind()).state(w->slot());
               if (holdsAsStored(*w, state, rule)) {
                 w->markSaved();
               } else {
                 for (int part = 0; part < w->partCount(); ++part) w->markPartModified(part);
               }
               // This program stored the rule: the window's save overwrites it without asking.
               state.storedStamp = rule.stamp;
             },
             [&shownIds](const QString& id) { return shownIds.contains(id); }},
            [](int done) { working::setWorkingValue(done, {}); }, categories);
        stored = result.stored;
        storedStamps = result.stamps;
        failures += result.failures;
        if (!result.notDurable.isEmpty()) notDurable.append(result.notDurable);
      } catch (const exchange::ImportError& e) {
        failures.append(e.message());
      }
      working::hideWorking();
    } else if (categories) {
      failures += exchange::importSubtypes(*file, databasePath(QStringLiteral("MIRELRULES")), &notDurable);
    }
  } catch (const platform::db::DbError& e) {
    working::hideWorking();
    // Another program holds a database (after one wait), or one cannot be opened: every
    // further step would meet it again, so the import ends at its first refusal.
    stopped = exchange::importStoppedReport(e.message());
  }
  // Before the rules open, so that they are checked and run against what the databases now hold.
  followImport(!storedTables.isEmpty(), choice.messages, choice.save.contains(true) || choice.open.contains(true));
  // Told before the rule windows are built, which takes a while.
  QStringList told;
  if (!stopped.isEmpty()) told.append(stopped);
  if (!failures.isEmpty()) told.append(exchange::importFailureReport(failures));
  // A stopped import stored neither the rules nor the categories their windows would save them
  // into: it opens none.
  if (!stopped.isEmpty() && !shown.isEmpty())
    told.append(QStringLiteral(
        "No rule window was opened: import the rules again once the other program has let go of the file."));
  else if (const QString closed = exchange::leftClosedReport(list, toOpen, stored); !closed.isEmpty())
    told.append(closed);
  told += notDurable;
  if (!told.isEmpty())
    ui().messageBox(
        told.join(QStringLiteral("\r\n\r\n")), capText(107), Buttons::Ok,
        failures.isEmpty() && stopped.isEmpty() && notDurable.isEmpty() ? Icon::Information : Icon::Warning);
  if (!stopped.isEmpty()) shown.clear();

  for (const exchange::ImportRow& row : shown) {
    const WindowKind kind = row.subRule ? WindowKind::Sub : WindowKind::Complete;
    RuleWindow* window = row.newName.isEmpty() && row.open ? ruleWindows_->findOpen(kind, row.id()) : nullptr;
    const bool reused = window != nullptr;
    if (!window) window = ruleWindows_->newWindow(kind, true);
    window->setLiveChanges(false);
    window->showRule(row.id(), row.subtypename);
    const exchange::RuleText exchangeText = row.exchangeText();
    for (int part = 0; part < window->partCount(); ++part) {
      const QString name = RuleWindow::partNames()[static_cast<size_t>(part)];
      const QStringList lines = [&] {
        QStringList out;
        bool inside = false;
        for (const QString& line : exchangeText) {
          if (line.startsWith(QLatin1String("--part "), Qt::CaseInsensitive)) {
            inside = line.compare(QStringLiteral("--part %1--").arg(name), Qt::CaseInsensitive) == 0;
            continue;
          }
          if (inside) out.append(line);
        }
        return out;
      }();
      window->writePart(part, ruleWindows_->formatPart(lines.join(QStringLiteral("\r\n")), name));
    }
    if (kind == WindowKind::Complete) {
      window->bitmapKeyBox()->setText(QString::number(row.bitmapKey));
      window->versionBox()->setText(QString::number(row.version));
    }
    editor::RuleWindowState& state = ruleWindows_->slotsOf(kind).state(window->slot());
    state.authorName = row.authorName;
    state.authorText = row.authorText;
    state.jointName = row.jointName;
    state.contents = row.contents;
    state.jointName2nd = row.jointName2nd;
    state.ruleId = row.id();
    // What its save compares with: the rule as stored with the import, or else as stored now
    // (what a window already showing the rule read before is kept).
    if (storedStamps.contains(row.id())) {
      state.storedStamp = storedStamps.value(row.id());
    } else if (!reused) {
      try {
        state.storedStamp = rulebase::readRuleStamp(context_.lookup(), row.id());
      } catch (const platform::db::DbError&) {
        // Unread, the window expects no rule stored: its save asks before it overwrites one.
        state.storedStamp.clear();
      }
    }
    window->setLiveChanges(true);
    if (stored.contains(row.id(), Qt::CaseInsensitive)) {
      window->markSaved();
    } else {
      for (int part = 0; part < window->partCount(); ++part) window->markPartModified(part);
    }
  }
  ruleWindows_->showActiveInStatus();
}

void MainWindow::followImport(bool tables, bool texts, bool rules) {
  if (tables) {
    const QStringList unread = context_.references.reloadCatalogueLists();
    if (!unread.isEmpty())
      ui().messageBox(QStringLiteral("The imported tables are stored, but these lists could not be read again; "
                                     "until Zelmo starts again, rules are checked and run with the lists as they were:"
                                     "\r\n%1")
                          .arg(unread.join(QStringLiteral("\r\n"))),
                      capText(107), Buttons::Ok, Icon::Warning);
  }
  if (rules) reloadRuleBase();  // the trees and the rule base: the rules stored and their categories
  // The checks are told once, of the tables too.
  if (texts)
    followTextWrites(nullptr);
  else if (tables)
    emit referencesChanged();
}

void MainWindow::followTextWrites(const prompts::PromptBrowser* writer) {
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* browser = dynamic_cast<prompts::PromptBrowser*>(sub->widget()); browser && browser != writer) browser->reread();
  emit referencesChanged();
}

void MainWindow::bindBrowserRows() {
  bindLocked(commands_, QStringLiteral("mnuPromptCaption"), [this](Workbench&) {
    auto* browser = new prompts::PromptBrowser(context_.connections.get(db_names::kControlStructure), &capText, &msgText);
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setOnWritten([this, browser] { followTextWrites(browser); });
    if (!browser->bind(QStringLiteral("P"))) {
      delete browser;
      return;
    }
    // The browser's own Cancel closes it; its frame in the MDI area goes with it (queued, so
    // that a frame closed by its own close box is not closed twice).
    QMdiSubWindow* frame = mdi_->addSubWindow(browser);
    connect(browser, &QObject::destroyed, frame, &QWidget::close, Qt::QueuedConnection);
    frame->show();
  });
  if (const CommandRow* row = commands_.find(QStringLiteral("mnuZelmoBitmap"))) {
    CommandRow bound = *row;
    bound.handler = [this](Workbench&) {
      bitmaps::BitmapExplorer explorer(bitmapServices(), this);
      explorer.exec();
    };
    commands_.add(std::move(bound));
  }
}

bitmaps::ExplorerServices MainWindow::bitmapServices() {
  bitmaps::ExplorerServices s;
  s.bitmapsConnection = context_.connections.get(db_names::kBitmaps);
  s.rulesConnection = context_.connections.get(db_names::kRules);
  s.libraryFolder = platform::process::programFolder();  // libraries load from beside the program
  s.caption = &capText;
  s.message = &msgText;
  s.settings = &context_.settings;
  return s;
}

void MainWindow::connectBitmapPicker() {
  ruleWindows_->setBitmapPicker([this](RuleWindow& window) {
    bitmaps::BitmapExplorer picker(bitmapServices(), this);
    // A box that holds no picture key starts the picker on none.
    const int32_t start = saving::boxWholeNumber(window.bitmapKeyBox()->text()).value_or(0);
    picker.lKeyStart = picker.lKeyResult = start;
    picker.exec();
    if (picker.lKeyStart != start) window.bitmapKeyBox()->setText(QString::number(picker.lKeyStart).trimmed());
  });
}

}  // namespace zelmo::shell
