// The read command's send, checks and completion passes.
#include "tarsel/link/model_read.h"

#include "platform/db/transaction.h"
#include "tarsel/link/row_writer.h"

#include <cmath>
#include <optional>

namespace tarsel {
namespace {

struct Row {
  qint64 id = 0;
  QString qty, profclass, profile, zsprofclass, zsprofname, mater, bePl, ismp, eskiz, weightS;
  double length = 0, width = 0, thick = 0, perim = 0, weight = 0;
  QVariant mweight;  // as the add-on wrote it; set anew only on a group's first row
  int compprofqty = 1, qty2 = 0;
};

QString twoDecimals(double v) { return QString::asprintf("%.*f", 2, v); }

// The band of each row in sortt order: -1 before the first main part, changing sign at each.
std::vector<int> bands(const std::vector<QString>& ismp) {
  std::vector<int> out;
  out.reserve(ismp.size());
  int band = -1;
  for (const auto& flag : ismp) {
    if (flag == "1") band = -band;
    out.push_back(band);
  }
  return out;
}

// Writes new values into allm rows by rowid (first column "id"), inside the transaction open on
// `own`, else in one of its own: the rows go to a temporary table and one UPDATE takes them over.
void updateAllm(platform::db::Connection& own, const QStringList& columns, const std::vector<QVariantList>& rows) {
  QStringList defs, sets;
  for (const auto& c : columns.mid(1)) {
    defs << platform::db::quoteIdentifier(c);
    sets << platform::db::quoteIdentifier(c) + " = d." + platform::db::quoteIdentifier(c);
  }
  std::optional<platform::db::Transaction> transaction;
  if (!own.inTransaction()) transaction.emplace(own);
  own.execute("DROP TABLE IF EXISTS temp.allm_done");
  own.execute("CREATE TEMP TABLE allm_done (id INTEGER PRIMARY KEY, " + defs.join(", ") + ")");
  {
    link::RowWriter done(own, "allm_done", columns, true);
    for (const auto& row : rows) done.add(row);
  }
  own.execute("UPDATE allm SET " + sets.join(", ") + " FROM temp.allm_done AS d WHERE allm.rowid = d.id");
  own.execute("DROP TABLE temp.allm_done");
  if (transaction) transaction->commit();
}

}  // namespace

void NumberAssemblyBands(platform::db::Connection& own) {
  std::vector<qint64> ids;
  std::vector<QString> ismp;
  {
    platform::db::Recordset rs(own, "SELECT rowid, ismp FROM allm ORDER BY sortt");
    for (; !rs.eof(); rs.moveNext()) {
      ids.push_back(rs.value(0).toLongLong());
      ismp.push_back(rs.text("ismp"));
    }
  }
  const std::vector<int> band = bands(ismp);
  std::vector<QVariantList> rows;
  rows.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) rows.push_back({ids[i], band[i]});
  updateAllm(own, {"id", "sortt2"}, rows);
}

int CompleteModel(platform::db::Connection& own, ProfileCatalogue& catalogue) {
  std::vector<Row> rows;
  {
    platform::db::Recordset rs(own,
                               "SELECT rowid, qty, PROFCLASS, PROFILE, zsprofclass, ZSPROFNAME, MATER, BE_PL, ismp, ESKIZ, weight_s, "
                               "LENGTH, WIDTH, THICK, PERIM, WEIGHT, MWEIGHT, compprofqty FROM allm ORDER BY sortt");
    rows.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext()) {
      Row r;
      r.id = rs.value(0).toLongLong();
      r.qty = rs.text("qty");
      r.profclass = rs.text("PROFCLASS");
      r.profile = rs.text("PROFILE");
      r.zsprofclass = rs.text("zsprofclass");
      r.zsprofname = rs.text("ZSPROFNAME");
      r.mater = rs.text("MATER");
      r.bePl = rs.text("BE_PL");
      r.ismp = rs.text("ismp");
      r.eskiz = rs.text("ESKIZ");
      r.weightS = rs.text("weight_s");
      r.length = rs.value("LENGTH").toDouble();
      r.width = rs.value("WIDTH").toDouble();
      r.thick = rs.value("THICK").toDouble();
      r.perim = rs.value("PERIM").toDouble();
      r.weight = rs.value("WEIGHT").toDouble();
      r.mweight = rs.value("MWEIGHT");
      r.compprofqty = rs.value("compprofqty").toInt();
      rows.push_back(std::move(r));
    }
  }
  // Pass 1, first row to last: group quantities, bent plates, profile names.
  int groupQty = 0;
  for (Row& r : rows) {
    if (!r.qty.isEmpty()) groupQty = r.qty.trimmed().toInt();
    r.qty2 = groupQty;
    if (r.profclass == "GNPR") {
      r.profclass = "_19903";
      r.bePl = "plate";
      const double longer = std::max(r.perim, r.length), shorter = std::min(r.perim, r.length);
      r.length = longer;
      r.width = shorter;
      r.zsprofname = r.zsprofclass = " ";
      r.profile = QString("_%1x%2").arg(std::llround(r.width)).arg(std::llround(r.thick));
    } else if (r.profile.isEmpty()) {
      const QString name = catalogue.ProfileNameOfPart(r.profclass, r.zsprofname);
      if (!name.isEmpty()) r.profile = name;
    }
  }
  // Pass 2, last row to first: part weights and the assembly weight on each group's first row.
  double below = 0;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    Row& r = *it;
    if (!r.qty.isEmpty()) {
      if (r.weight == 0) {
        r.weight = catalogue.PartWeight(r.zsprofclass, r.zsprofname, r.mater, r.length) * r.compprofqty;
        r.weightS = twoDecimals(r.weight);
      }
      r.mweight = below + r.weight;
      if (r.ismp == "1") r.eskiz = catalogue.SketchKindOfClass(r.profclass);
      below = 0;
    } else {
      if (r.weight == 0) {
        r.weight = catalogue.PartWeight(r.zsprofclass, r.zsprofname, r.mater, r.length);
        r.weightS = twoDecimals(r.weight);
      }
      below += r.weight;
    }
  }
  std::vector<QString> ismp;
  ismp.reserve(rows.size());
  for (const Row& r : rows) ismp.push_back(r.ismp);
  const std::vector<int> band = bands(ismp);

  std::vector<QVariantList> values;
  values.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    values.push_back({r.id, r.qty2, r.profclass, r.bePl, std::llround(r.length), std::llround(r.width), r.zsprofclass, r.zsprofname,
                      r.profile, r.weight, r.weightS, r.mweight, r.eskiz, band[i]});
  }
  updateAllm(own, {"id", "qty2", "PROFCLASS", "BE_PL", "LENGTH", "WIDTH", "zsprofclass", "ZSPROFNAME", "PROFILE", "WEIGHT",
                   "weight_s", "MWEIGHT", "ESKIZ", "sortt2"},
             values);
  return int(rows.size());
}

namespace {

// Whether AutoCAD has a drawing open under exactly that name, the name a send addresses.
bool drawingOpen(const AcadApplication& app, const QString& name) {
  const auto docs = app.documents();
  for (int i = 0, count = docs.count(); i < count; ++i)
    if (docs.item(i).name() == name) return true;
  return false;
}

// Why the file would refuse a write now, in Russian; empty when it takes one. The exclusive lock
// is taken and let go, which writes nothing: under the rollback journal another program's read
// refuses a write only at its commit, so the write lock alone would not find it.
QString writeRefusal(platform::db::Connection& own) {
  try {
    own.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    own.rollback();
    return {};
  } catch (const platform::db::DbError& e) {
    own.rollback();
    return e.message(platform::db::Language::Russian);
  }
}

// Changes with every commit another connection makes to the file.
qint64 dataVersion(platform::db::Connection& own) {
  return own.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

const QString kLastReadKept = QStringLiteral("Модель не считана: остаётся последняя считанная модель.");

}  // namespace

ModelReadOutcome ReadModel(const AcadApplication& app, const QString& modelDrawingName, platform::db::Connection& own,
                           const std::function<void()>& replaced) {
  using Status = ModelReadOutcome::Status;
  try {
    if (!app.isQuiescent()) return {Status::Busy, QStringLiteral("AutoCAD занят")};
    if (!drawingOpen(app, modelDrawingName))
      return {Status::DrawingNotFound, sendFailureMessage(kNoSuchDrawing, modelDrawingName)};
  } catch (const platform::automation::Error&) {
    return {Status::SendFailed, autoCadNotRunningText()};
  }
  if (const QString refusal = writeRefusal(own); !refusal.isEmpty())
    return {Status::NotWritten, refusal + QLatin1Char('\n') + kLastReadKept};

  const qint64 before = dataVersion(own);
  const int sent = SendCommandToDrawing(app, QStringLiteral("aimdb"), modelDrawingName);
  // Whatever the send says, a file that changed meanwhile no longer holds the last read.
  if (dataVersion(own) == before) {
    if (sent != kSent) {
      const Status status = sent == kBusy            ? Status::Busy
                            : sent == kNoSuchDrawing ? Status::DrawingNotFound
                                                     : Status::SendFailed;
      return {status, sendFailureMessage(sent, modelDrawingName)};
    }
    // The add-on's transaction was refused or failed: it says why on AutoCAD's command line; the
    // file's own refusal is told here when it still stands.
    const QString refusal = writeRefusal(own);
    return {Status::NotWritten,
            refusal.isEmpty()
                ? QStringLiteral("AutoCAD не записал модель в базу данных %1 (причина указана в командной строке "
                                 "AutoCAD).\n%2 Повторите команду.")
                      .arg(QString::fromStdString(own.file().string()), kLastReadKept)
                : refusal + QLatin1Char('\n') + kLastReadKept};
  }
  if (replaced) replaced();

  ModelReadOutcome out;
  platform::db::Recordset info(own, QStringLiteral("SELECT spnbad, mtypqty, mqty FROM info"));
  if (!info.eof()) {
    if (info.value(QStringLiteral("spnbad")).toInt() >= 1)
      return {Status::RenumberingNeeded, QStringLiteral("Необходимо произвести перенумерацию (код=13.2)")};
    out.markTypes = info.value(QStringLiteral("mtypqty")).toInt();
    out.marks = info.value(QStringLiteral("mqty")).toInt();
  }
  out.rows = own.scalar(QStringLiteral("SELECT count(*) FROM allm")).toInt();
  if (out.rows == 0) out.status = Status::Empty;
  return out;
}

ModelReadOutcome ReadModel(const AcadApplication& app, const QString& modelDrawingName, const QString& ownDatabase) {
  platform::db::Connection own(ownDatabase);
  return ReadModel(app, modelDrawingName, own);
}

}  // namespace tarsel
