// The auto-marking command.
#include "tarsel/edit/auto_marking_command.h"

#include <QAction>
#include <QHash>

#include <optional>

#include "platform/db/db.h"
#include "platform/ui/events.h"
#include "tarsel/edit/auto_marking_dialog.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/main_window_extensions.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/program_state.h"

namespace tarsel {

namespace {

bool isMarkRow(const GridModel& grid, int row) { return grid.text(row, QStringLiteral("ismp")).trimmed() == QLatin1String("1"); }

// Role → prefix for the kinds that use own prefixes.
struct PrefixTables {
  QHash<QString, QString> kmd, km;
};

PrefixTables readPrefixes(platform::db::Connection& own) {
  PrefixTables t;
  platform::db::Recordset rs(own, QStringLiteral("SELECT * FROM funcpref ORDER BY key, rowid"));
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    if (rs.value(QStringLiteral("USE")).toInt() == 0) continue;
    const QString role = rs.text(QStringLiteral("FUNC"));
    if (role.isEmpty()) continue;
    const QString kmd = rs.text(QStringLiteral("PREFIX")).trimmed(), km = rs.text(QStringLiteral("PREFIXkm")).trimmed();
    if (!kmd.isEmpty() && !t.kmd.contains(role)) t.kmd.insert(role, kmd);
    if (!km.isEmpty() && !t.km.contains(role)) t.km.insert(role, km);
  }
  return t;
}


// Tells the write-back of one stored edit; false when it failed.
bool announce(GridModel& grid, const GridModel::RowEdit& edit) {
  const int failures = grid.writeBackFailures;
  grid.announce(edit);
  return grid.writeBackFailures == failures;
}

GridModel::RowEdit rowEdit(int row, const QString& field, const QString& value, const char* property) {
  GridModel::RowEdit edit;
  edit.row = row;
  edit.values.insert(field, value);
  edit.edit.property = QString::fromLatin1(property);
  return edit;
}

}  // namespace

void saveMarkingSettings(ProgramState& state, const MarkingOptions& o) {
  SettingsValues& v = state.settings;  // the next opening of the dialog shows this choice
  v.autoKmd = o.kmd != MarkingSource::Off;
  v.autoKm = o.km != MarkingSource::Off;
  // A kind that is not ticked keeps its radio choice as it stands: storing
  // "0" for it turned the user's own prefixes into host numbers at the next opening.
  v.kmdPrac = o.kmd == MarkingSource::Off ? o.kmdOwnPrefixesChosen : o.kmd == MarkingSource::OwnPrefixes;
  v.kmPrac = o.km == MarkingSource::Off ? o.kmOwnPrefixesChosen : o.km == MarkingSource::OwnPrefixes;
  const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  setSettingValue(state.settingsList, QStringLiteral("autokmd"), flag(v.autoKmd));
  setSettingValue(state.settingsList, QStringLiteral("autokm"), flag(v.autoKm));
  setSettingValue(state.settingsList, QStringLiteral("kmdprac"), flag(v.kmdPrac));
  setSettingValue(state.settingsList, QStringLiteral("kmprac"), flag(v.kmPrac));
  saveSettingsFile(state.settingsFile().toStdString(), state.settingsList);
}

std::vector<MarkingRecord> markingRecords(const GridModel& grid, ProgramState& state, const MarkingOptions& options,
                                          std::vector<int>* rows) {
  const PrefixTables prefixes = state.ADOCmdb ? readPrefixes(*state.ADOCmdb) : PrefixTables{};
  std::vector<MarkingRecord> records;
  for (int row = 0; row < grid.rowCount(); ++row) {
    if (!isMarkRow(grid, row)) continue;
    MarkingRecord r;
    r.handle = grid.text(row, QStringLiteral("HANDLER"));
    r.kmdName = grid.text(row, QStringLiteral("mname")).trimmed();
    r.kmName = grid.text(row, QStringLiteral("KMNAME")).trimmed();
    const QString role = grid.text(row, QStringLiteral("typ"));
    const QString host = grid.text(row, QStringLiteral("mprefix_mpn")).trimmed();
    if (options.kmd == MarkingSource::OwnPrefixes) r.kmdPrefix = prefixes.kmd.value(role);
    if (options.kmd == MarkingSource::HostNumbers) r.kmdHost = host;
    if (options.km == MarkingSource::OwnPrefixes) r.kmPrefix = prefixes.km.value(role);
    if (options.km == MarkingSource::HostNumbers) r.kmHost = host;
    records.push_back(r);
    if (rows) rows->push_back(row);
  }
  return records;
}

MarkingRun runAutoMarking(GridModel& grid, ProgramState& state, const MarkingOptions& options, bool useMainPartNumbers) {
  // The hourglass for the naming only: a wait for the database shows its own, which ends with
  // the wait, and the write-back its own for the sends, so no box telling a refusal appears
  // under one.
  std::optional<platform::ui::WaitCursor> wait(std::in_place);
  MarkingRun run;
  std::vector<int> rows;
  std::vector<MarkingRecord> records = markingRecords(grid, state, options, &rows);
  nameMarks(records, options);
  run.marks = int(records.size());
  // Every new name is stored first, all or none; only stored names go on to the model.
  std::vector<GridModel::RowEdit> edits;
  std::vector<size_t> firstEditOfRecord;
  for (size_t i = 0; i < records.size(); ++i) {
    const MarkingRecord& r = records[i];
    const int row = rows[i];
    firstEditOfRecord.push_back(edits.size());
    if (options.kmd != MarkingSource::Off && !r.newKmd.isEmpty()) {
      const QString name = useMainPartNumbers ? r.kmdPrefix + grid.text(row, QStringLiteral("mp")) : r.newKmd;
      edits.push_back(rowEdit(row, QStringLiteral("mname"), name, "MNAME"));
    }
    if (options.km != MarkingSource::Off && !r.newKm.isEmpty()) {
      edits.push_back(rowEdit(row, QStringLiteral("KMNAME"), r.newKm, "KMNAME"));
      // The assembly's rows without forces count as force-carrying rows of the elements list.
      const QString assembly = grid.text(row, QStringLiteral("mhandle"));
      for (int part = row; part < grid.rowCount() && grid.text(part, QStringLiteral("mhandle")) == assembly; ++part) {
        if (!grid.text(part, QStringLiteral("USILM")).isEmpty() || !grid.text(part, QStringLiteral("USILN")).isEmpty() ||
            !grid.text(part, QStringLiteral("USILQ")).isEmpty())
          continue;
        edits.push_back(rowEdit(part, QStringLiteral("USILM"), QStringLiteral("*"), "MNQ"));
      }
    }
  }
  firstEditOfRecord.push_back(edits.size());
  wait.reset();
  if (edits.empty()) return run;
  if (!grid.storeEdits(edits, QStringLiteral("Автомаркировка не выполнена: ни одно название не сохранено и не передано в модель."))) {
    run.stopped = true;
    run.unstored = true;
    return run;
  }
  size_t sent = 0;
  for (; sent < edits.size(); ++sent) {
    if (!announce(grid, edits[sent])) {
      run.stopped = true;
      ++sent;  // its write-back put the row back itself
      break;
    }
  }
  // The names the model did not get leave the grid and the database too.
  for (size_t later = sent; run.stopped && later < edits.size(); ++later)
    if (!grid.restoreRow(edits[later].row, edits[later].edit.oldValues)) break;
  for (size_t i = 0; i < records.size(); ++i) {
    const size_t first = firstEditOfRecord[i], end = firstEditOfRecord[i + 1];
    if (first < end && (!run.stopped || end < sent)) ++run.written;
  }
  return run;
}

void MIamarkClick(TFall& window) {
  auto* view = qobject_cast<GridView*>(window.dxDBGrid1);
  GridModel* grid = window.gridModel();
  if (!grid || !grid->isOpen() || !view) return;
  view->finishEdit();
  if (QAction* mark = window.command(QStringLiteral("TBmark")); mark && mark->isChecked()) mark->trigger();
  UnhighlightAll(0);
  MarkingOptions options;
  bool mainPartNumbers = false;
  {
    TFautomnew dialog(window.state(), &window);
    if (dialog.exec() != QDialog::Accepted) return;
    options = dialog.options();
    mainPartNumbers = dialog.useMainPartNumbers();
  }
  saveMarkingSettings(window.state(), options);
  // Every row of every assembly takes part, so the structure filter goes off.
  if (QAction* structure = window.command(QStringLiteral("TBmhide")); structure && structure->isChecked()) structure->trigger();

  MarkingRun run;
  view->setEnabled(false);
  try {
    run = runAutoMarking(*grid, window.state(), options, mainPartNumbers);
  } catch (...) {
    view->setEnabled(true);
    throw;
  }
  view->setEnabled(true);
  view->selectRow(0);
  if (run.stopped && !run.unstored)
    ShowInfo(QStringLiteral("Автомаркировка остановлена: новые названия получили %1 из %2 марок.").arg(run.written).arg(run.marks));
}

}  // namespace tarsel
