// The main grid's model over allm.
#include "tarsel/model/grid_model.h"

#include "platform/db/transaction.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/record_strings.h"
#include "tarsel/model/text_limits.h"
#include "tarsel/model/zs56.h"

#include <algorithm>

namespace tarsel {

using platform::db::Connection;
using platform::db::Recordset;

namespace {

const QString kMainPartFlag = QStringLiteral("1");

bool same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString trimmedRight(QString s) {
  while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
  return s;
}

}  // namespace

const std::vector<GridColumn>& gridColumns() {
  using K = GridColumnKind;
  static const std::vector<GridColumn> columns = {
      {"Ном.", "mprefix_mpn", true, true, K::Plain, true, 0},
      {"", "HANDLER", false, false, K::Plain, false, 0},
      {"Марка", "mname", true, false, K::Plain, true, 0},
      {"", "SPN", false, false, K::Plain, false, 0},
      {"Тип", "BE_PL", false, true, K::Plain, false, 0},
      {"Марка КМ", "KMNAME", true, false, K::Plain, false, 0},
      {"Назначение", "role", true, false, K::RoleLookup, false, 0},
      {"Кол.", "qty", true, true, K::Plain, false, 0},
      {"Профиль", "PROFILE", true, false, K::Profile, true, 50},
      {"Материал real", "MATER", false, false, K::MaterialPick, false, 0},
      {"Материал", "mater_rn", true, false, K::MaterialLookup, false, 0},
      {"Длина", "LENGTH", true, true, K::Plain, false, 0},
      {"", "HANDLER", false, false, K::Plain, false, 0},
      {"Масса, кг real", "WEIGHT", false, true, K::Plain, true, 0},
      {"Масса, кг", "weight_s", true, true, K::Plain, true, 0},
      {"M, тс.м", "USILM", true, false, K::Plain, false, 0},
      {"N, тс", "USILN", true, false, K::Plain, false, 0},
      {"Q, тс", "USILQ", true, false, K::Plain, false, 0},
      {"Покрытие", "COVER", true, false, K::CoverPick, false, 0},
      {"Эскиз", "ESKIZ", true, false, K::Sketch, false, 0},
      {"№ листа", "LIST_NUMB", true, false, K::Plain, false, 0},
      {"Гр.к.", "GRKONSTR", true, false, K::Plain, false, 0},
      {"Примечание", "NOTE", true, false, K::Plain, false, 0},
      {"Класс профиля", "PROFCLASS", false, false, K::Plain, false, 64},
      {"", "MWEIGHT", false, false, K::Plain, false, 0},
  };
  return columns;
}

const std::vector<SketchKind>& sketchKinds() {
  static const std::vector<SketchKind> kinds = {
      {"Shveller", "Швеллер"},           {"SvDvutavr", "Сварной двутавр"},   {"Dvutavr", "Двутавр"},
      {"NRPugolok1", "Неравнопол. уголок"}, {"RPugolok1", "Равнопол. уголок"}, {"Pipe", "Труба"},
      {"Flat", "Лист"},                  {"Square", "Квадр. труба"},        {"Rect", "Прямоуг. труба"},
      {"Zzz", "Проф. настил"},           {"Cc", "ааа"},                     {"C_c", "ббб"},
      {"Tavr", "Тавр"},                  {"Shvellerz", "Швеллер гнутый"},   {"Slogn", "Сложные"},
      {"", "Нет"},                       {"Dvugolok2", "Дв. уголок"},       {"NRPugolok", "Гн. н/пол. уголок"},
      {"RPugolok", "Гн. р/пол. уголок"},
  };
  return kinds;
}

int sketchKindIndex(const QString& value) {
  const auto& kinds = sketchKinds();
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i].value == value.trimmed()) return int(i);
  return -1;
}

QStringList coverPickList() {
  QStringList list{QString()};
  for (int i = 1; i <= 20; ++i) list << QStringLiteral("П_%1").arg(i, 2, 10, QLatin1Char('0'));
  return list;
}

QColor colourOfWindowsValue(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

namespace {
bool isMassField(const QString& field) { return same(field, "WEIGHT") || same(field, "weight_s"); }
// The fields every row of a mark carries from its main part, as the add-on writes them: an edit
// of them on the main part's row is one of the whole mark.
bool isMarkField(const QString& field) {
  return same(field, "mname") || same(field, "KMNAME") || same(field, "GRKONSTR") || same(field, "LIST_NUMB");
}
bool isMainPartRow(const Recordset& r) { return r.text(QStringLiteral("ismp")).trimmed() == kMainPartFlag; }
}  // namespace

CellStyle cellStyle(const QString& field, const CellFacts& f, bool selected, const GridLook& look) {
  CellStyle s;
  const QColor band = look.highlightMarks && f.band == -1 ? colourOfWindowsValue(look.highlightColour) : QColor(Qt::white);
  s.background = band;
  if (same(field, "mprefix_mpn")) {
    s.background = f.mp.isEmpty() ? QColor(Qt::red) : QColor(0, 128, 0);
    if (selected) s.font = Qt::blue;
  } else if (same(field, "mname")) {
    const bool mainPart = f.ismp == kMainPartFlag;
    if (f.mname.isEmpty() && (mainPart || f.mp.isEmpty())) s.background = Qt::yellow;
    else if (mainPart) s.background = Qt::cyan;
  } else if (same(field, "PROFILE")) {
    if (f.profclass.isEmpty() || f.profile.isEmpty()) s.background = Qt::yellow;
    if (selected) s.font = Qt::blue;
  } else if (same(field, "WEIGHT") || same(field, "weight_s")) {
    s.rightAligned = true;
    if (f.awaitingRead) {
      s.background = QColor(224, 224, 224);
      s.font = selected ? QColor(Qt::blue) : QColor(96, 96, 96);
    } else if ((f.weight.isEmpty() || f.weight == QLatin1String("0")) && f.profclass != QLatin1String("stair")) {
      s.background = Qt::red;
      s.font = Qt::white;
    } else if (selected) {
      s.background = QColor(0, 0, 128);
      s.font = Qt::white;
    } else {
      s.background = same(field, "WEIGHT") ? QColor(Qt::white) : band;
    }
  }
  return s;
}

QString sortLine(const QString& key, int sortt) {
  return key.rightJustified(20, QLatin1Char(' ')) + QLatin1Char('=') + QString::number(sortt).rightJustified(5, QLatin1Char(' '));
}

constexpr const char* kSelectAllm = "SELECT * FROM allm ORDER BY sortt, rowid";

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}
GridModel::~GridModel() = default;

void GridModel::open(Connection& own) {
  beginResetModel();
  own_ = &own;
  table_ = std::make_unique<Recordset>(own, QString::fromLatin1(kSelectAllm), QVariantList{},
                                       platform::db::LockType::Optimistic);
  fieldIndexes_.clear();
  awaitingRead_.clear();
  textLengths_ = declaredTextLengths(own, QStringLiteral("allm"));
  loadRoles(own);
  structureFilter_ = false;
  sortMode_ = SortNone;
  profileEditorRow_ = -1;
  ModelReady = true;
  endResetModel();
}

void GridModel::close() {
  beginResetModel();
  table_.reset();
  own_ = nullptr;
  awaitingRead_.clear();
  ModelReady = false;
  endResetModel();
}

void GridModel::loadRoles(Connection& own) {
  roleByKey_.clear();
  roleKeys_.clear();
  roleNames_.clear();
  Recordset categs(own, QStringLiteral("SELECT KEYY, ROLE FROM categs ORDER BY rowid"));
  for (categs.moveFirst(); !categs.eof(); categs.moveNext()) {
    const QString key = categs.text(QStringLiteral("KEYY")), role = categs.text(QStringLiteral("ROLE"));
    if (key.isEmpty() || roleByKey_.contains(key)) continue;
    roleByKey_.insert(key, role);
    if (!role.isEmpty()) {
      roleKeys_ << key;
      roleNames_ << role;
    }
  }
}

void GridModel::setMaterials(const QStringList& keys, const QStringList& runNames) {
  materialKeys_ = keys;
  materialNames_ = runNames;
  materialByKey_.clear();
  for (int i = 0; i < keys.size(); ++i)
    if (!materialByKey_.contains(keys[i])) materialByKey_.insert(keys[i], runNames.value(i));
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setLook(const GridLook& look) {
  look_ = look;
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !table_ ? 0 : table_->recordCount(); }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(gridColumns().size()); }

int GridModel::fieldIndexOf(const QString& field) const {
  if (!table_) return -1;
  // Painting asks for the same few fields again and again: look each name up once.
  auto it = fieldIndexes_.constFind(field);
  if (it == fieldIndexes_.constEnd()) it = fieldIndexes_.insert(field, table_->fieldIndex(field));
  return *it;
}

QVariant GridModel::rawValue(int row, int fieldIndex) const {
  // Views read while a write waits for AutoCAD's lock: the read must neither move nor post.
  return table_ ? table_->valueAt(row, fieldIndex) : QVariant();
}

QVariant GridModel::value(int row, const QString& field) const {
  if (same(field, "role")) return roleByKey_.value(rawValue(row, fieldIndexOf(QStringLiteral("typ"))).toString());
  if (same(field, "mater_rn")) return materialByKey_.value(rawValue(row, fieldIndexOf(QStringLiteral("MATER"))).toString());
  return rawValue(row, fieldIndexOf(field));
}

CellFacts GridModel::factsOf(int row) const {
  CellFacts f;
  f.mp = text(row, QStringLiteral("mp"));
  f.mname = text(row, QStringLiteral("mname"));
  f.ismp = text(row, QStringLiteral("ismp")).trimmed();
  f.profclass = text(row, QStringLiteral("PROFCLASS"));
  f.profile = text(row, QStringLiteral("PROFILE"));
  f.weight = text(row, QStringLiteral("WEIGHT"));
  f.band = value(row, QStringLiteral("sortt2")).toInt() == -1 ? -1 : 1;
  f.awaitingRead = awaitsRead(row);
  return f;
}

int GridModel::columnOfField(const QString& field) const {
  const auto& columns = gridColumns();
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

int GridModel::rowOfSortt(int sortt) const {
  const int field = fieldIndexOf(QStringLiteral("sortt"));
  for (int row = 0; row < rowCount(); ++row)
    if (rawValue(row, field).toInt() == sortt) return row;
  return -1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !table_) return {};
  const GridColumn& column = gridColumns()[size_t(index.column())];
  const int row = index.row();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      if (role == Qt::DisplayRole && isMassField(column.field) && awaitsRead(row)) return QStringLiteral("?");
      const QVariant v = value(row, column.field);
      if (column.kind == GridColumnKind::Sketch && role == Qt::DisplayRole) {
        const int kind = sketchKindIndex(v.toString());
        return kind >= 0 ? sketchKinds()[size_t(kind)].description : v.toString();
      }
      return v;
    }
    case Qt::ToolTipRole:
      return isMassField(column.field) && awaitsRead(row)
                 ? QVariant(QStringLiteral("Профиль изменён: масса будет пересчитана при следующем считывании модели"))
                 : QVariant();
    case Qt::UserRole:  // the sketch picture's index
      return column.kind == GridColumnKind::Sketch ? QVariant(sketchKindIndex(text(row, column.field))) : QVariant();
    case Qt::BackgroundRole:
      return cellStyle(column.field, factsOf(row), false, look_).background;
    case Qt::ForegroundRole:
      return cellStyle(column.field, factsOf(row), false, look_).font;
    case Qt::TextAlignmentRole:
      return cellStyle(column.field, factsOf(row), false, look_).rightAligned
                 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                 : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const GridColumn& column = gridColumns()[size_t(index.column())];
  const bool editable = column.kind == GridColumnKind::Profile ? index.row() == profileEditorRow_ : !column.readOnly;
  if (editable) f |= Qt::ItemIsEditable;
  return f;
}

QStringList GridModel::pickList(int column) const {
  switch (gridColumns()[size_t(column)].kind) {
    case GridColumnKind::MaterialPick:
    case GridColumnKind::MaterialLookup: return materialNames_;
    case GridColumnKind::CoverPick: return coverPickList();
    case GridColumnKind::RoleLookup: return roleNames_;
    case GridColumnKind::Sketch: {
      QStringList list;
      for (const SketchKind& k : sketchKinds()) list << k.description;
      return list;
    }
    default: return {};
  }
}

bool GridModel::writeField(int row, const QString& field, const QVariant& value, const QString& property) {
  PostedEdit edit;
  edit.property = property;
  return postEdit(row, {{field, value}}, edit);
}

bool GridModel::startEdit(int row, const QString& field) {
  EditedProperty = ModelReady && editGuard ? editGuard(row, field) : field.toUpper();
  return !EditedProperty.isEmpty();
}

void GridModel::writeRow(int row, const QVariantHash& values) {
  table_->setPosition(row);
  for (auto it = values.begin(); it != values.end(); ++it) table_->setValue(it.key(), it.value());
  table_->post();
}

// A write another program's lock (or a full disk...) refused: the row that failed goes back to
// what is stored, for a pending edit would be posted again by every later read of the table.
void GridModel::tellUnstored(const platform::db::DbError& e, const QString& outcome) {
  table_->cancel();
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  ShowInfo(e.message(platform::db::Language::Russian) + QLatin1Char('\n') + outcome);
}

bool GridModel::postEdit(int row, const QVariantHash& values, const PostedEdit& edit) {
  if (!table_ || row < 0 || row >= table_->recordCount()) return false;
  RowEdit one{row, values, edit};
  if (!storeEdits({&one, 1}, QStringLiteral("Изменение не сохранено."))) return false;
  announce(one);
  return true;
}

// What refuses a text longer than its column holds, naming the column and its limit; empty when
// every text fits.
QString GridModel::overlongText(std::span<const RowEdit> edits) const {
  for (const RowEdit& e : edits) {
    for (auto it = e.values.begin(); it != e.values.end(); ++it) {
      const int limit = textLengths_.value(it.key().toUpper());
      if (limit <= 0 || it.value().typeId() != QMetaType::QString || it.value().toString().size() <= limit) continue;
      QString caption = it.key();
      for (const GridColumn& c : gridColumns())
        if (!c.caption.isEmpty() && c.field.compare(it.key(), Qt::CaseInsensitive) == 0) {
          caption = c.caption;
          break;
        }
      return overlongTextMessage(caption, limit, it.value().toString());
    }
  }
  return {};
}

bool GridModel::storeEdits(std::span<RowEdit> edits, const QString& unstored) {
  if (!table_) return false;
  for (const RowEdit& e : edits)
    if (e.row < 0 || e.row >= table_->recordCount()) return false;
  if (const QString overlong = overlongText(edits); !overlong.isEmpty()) {
    ShowInfo(overlong + QLatin1Char('\n') + unstored);
    return false;
  }
  for (RowEdit& e : edits) {
    table_->setPosition(e.row);
    e.edit.oldValues.clear();
    for (auto it = e.values.begin(); it != e.values.end(); ++it) e.edit.oldValues.insert(it.key(), table_->value(it.key()));
  }
  return writeEdits(edits, unstored);
}

QHash<QString, QVariantHash> GridModel::markFieldsOf(std::span<const RowEdit> edits) const {
  QHash<QString, QVariantHash> marks;
  for (const RowEdit& e : edits) {
    const QString mark = text(e.row, QStringLiteral("mprefix_mpn"));
    if (mark.isEmpty() || text(e.row, QStringLiteral("ismp")).trimmed() != kMainPartFlag) continue;
    for (auto it = e.values.begin(); it != e.values.end(); ++it)
      if (isMarkField(it.key())) marks[mark].insert(it.key(), it.value());
  }
  return marks;
}

void GridModel::writeMarkRows(const QHash<QString, QVariantHash>& marks) {
  if (marks.isEmpty()) return;
  struct AllRows {
    GridModel& model;
    explicit AllRows(GridModel& m) : model(m) {
      if (model.structureFilter_) model.table_->setFilter({});
    }
    ~AllRows() {
      if (model.structureFilter_) model.table_->setFilter(isMainPartRow);
    }
  } allRows(*this);
  const int mark = fieldIndexOf(QStringLiteral("mprefix_mpn")), ismp = fieldIndexOf(QStringLiteral("ismp"));
  for (int row = 0; row < table_->recordCount(); ++row) {
    const auto values = marks.constFind(rawValue(row, mark).toString());
    if (values != marks.constEnd() && rawValue(row, ismp).toString().trimmed() != kMainPartFlag) writeRow(row, *values);
  }
}

bool GridModel::writeEdits(std::span<const RowEdit> edits, const QString& outcome) {
  const QHash<QString, QVariantHash> marks = markFieldsOf(edits);
  const bool oneRow = edits.size() == 1 && marks.isEmpty();
  try {
    if (oneRow) {
      writeRow(edits.front().row, edits.front().values);
    } else {
      platform::db::Transaction transaction(*own_);
      for (const RowEdit& e : edits) writeRow(e.row, e.values);
      writeMarkRows(marks);
      transaction.commit();
    }
  } catch (const platform::db::DbError& e) {
    // Rows written before the failure show values the undone transaction took back.
    if (!oneRow) {
      beginResetModel();
      table_->cancel();
      try {
        reopenTable();
      } catch (const platform::db::DbError&) {
        // Nothing could be read either (the box below names the cause): the rows stay as shown.
      }
      endResetModel();
    }
    tellUnstored(e, outcome);
    return false;
  }
  for (const RowEdit& e : edits) noteClearedMass(e.row, e.values);
  if (!marks.isEmpty()) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  } else {
    for (const RowEdit& e : edits) emit dataChanged(index(e.row, 0), index(e.row, columnCount() - 1));
  }
  return true;
}

void GridModel::announce(const RowEdit& edit) { emit rowPosted(edit.row, edit.edit); }

bool GridModel::restoreRow(int row, const QVariantHash& values) {
  if (!table_ || row < 0 || row >= table_->recordCount() || values.isEmpty()) return true;
  const RowEdit restored{row, values, {}};
  return writeEdits(
      {&restored, 1},
      QStringLiteral(
          "Строка показывает значения, которые записаны в базе, но их нет в модели. Считайте модель заново."));
}

bool GridModel::awaitsRead(int row) const {
  return !awaitingRead_.isEmpty() && awaitingRead_.contains(text(row, QStringLiteral("HANDLER")));
}

void GridModel::noteClearedMass(int row, const QVariantHash& values) {
  const auto weight = values.constFind(QStringLiteral("WEIGHT"));
  if (weight == values.constEnd()) return;
  const QString handle = text(row, QStringLiteral("HANDLER"));
  if (weight->isNull()) awaitingRead_.insert(handle);
  else awaitingRead_.remove(handle);
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // An item editor or a delegate calls this from Qt's event handling, which must see no exception.
  bool stored = false;
  platform::ui::guarded([&] { stored = setCell(index, value, role); });
  return stored;
}

bool GridModel::setCell(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const GridColumn& column = gridColumns()[size_t(index.column())];
  const QString text = value.toString();
  if (column.maxLength > 0 && text.size() > column.maxLength) return false;
  // The guard decides before the row changes; a refused edit leaves the row as it was.
  if (!startEdit(index.row(), column.field)) return false;
  const QString property = EditedProperty;
  switch (column.kind) {
    case GridColumnKind::RoleLookup: {
      const qsizetype i = roleNames_.indexOf(text);
      return i >= 0 && writeField(index.row(), QStringLiteral("typ"), roleKeys_[i], property);
    }
    case GridColumnKind::MaterialLookup: {
      const qsizetype i = materialNames_.indexOf(text);
      return i >= 0 && writeField(index.row(), QStringLiteral("MATER"), materialKeys_[i], property);
    }
    case GridColumnKind::Sketch: {
      for (const SketchKind& k : sketchKinds())
        if (k.description == text || k.value == text) return writeField(index.row(), column.field, k.value, property);
      return false;
    }
    default:
      return writeField(index.row(), column.field, value, property);
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  return gridColumns()[size_t(section)].caption;
}

int GridModel::sortModeOfField(const QString& field) {
  if (same(field, "mname")) return SortMark;
  if (same(field, "mp") || same(field, "mprefix_mpn")) return SortMainPart;
  if (same(field, "role")) return SortRole;
  return SortNone;
}

int GridModel::sortMarkColumn() const {
  switch (sortMode_) {
    case SortMainPart: return columnOfField(QStringLiteral("mprefix_mpn"));
    case SortMark: return columnOfField(QStringLiteral("mname"));
    case SortRole: return columnOfField(QStringLiteral("role"));
    default: return -1;
  }
}

// Runs a change of many rows with the views told once, and the model not ready meanwhile. A
// change that fails is undone by its transaction: the rows are read again, as stored.
void GridModel::rebuild(const std::function<void()>& change) {
  ModelReady = false;
  beginResetModel();
  try {
    change();
  } catch (...) {
    table_->cancel();
    try {
      reopenTable();
    } catch (const platform::db::DbError&) {
      // Nothing could be read either: the rows stay as they were shown.
    }
    endResetModel();
    ModelReady = true;
    throw;
  }
  endResetModel();
  ModelReady = true;
}

bool GridModel::SortByAssembly(int mode) {
  if (mode == sortMode_ || !table_) return false;
  if (mode == SortNone) {
    sortMode_ = SortNone;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    return false;
  }
  if (structureFilter_) setStructureFilter(false);
  rebuild([&] {
    Recordset& t = *table_;
    const int n = t.recordCount();
    const int ismp = t.fieldIndex(QStringLiteral("ismp")), sortt = t.fieldIndex(QStringLiteral("sortt"));
    std::vector<std::pair<QString, int>> lines;  // sort line, row
    lines.reserve(size_t(n));
    QString key;
    for (int row = 0; row < n; ++row) {
      t.setPosition(row);
      if (t.value(ismp).toString().trimmed() == kMainPartFlag) {
        if (mode == SortMainPart) key = t.text(QStringLiteral("mp"));
        else if (mode == SortMark) key = trimmedRight(t.text(QStringLiteral("mname")));
        else key = trimmedRight(roleByKey_.value(t.text(QStringLiteral("typ"))));
        if (!key.isEmpty()) key = PadNumberSuffix(key, 5);
      }
      lines.push_back({sortLine(key, t.value(sortt).toInt()), row});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    std::vector<int> rows, oldSortt;
    rows.reserve(size_t(n));
    oldSortt.reserve(size_t(n));
    for (const auto& line : lines) {
      t.setPosition(line.second);
      rows.push_back(line.second);
      oldSortt.push_back(t.value(sortt).toInt());
    }
    renumberSortt(rows, oldSortt);
  });
  sortMode_ = mode;
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  return true;
}

// Gives the rows (cursor positions with their old sortt, in the new order) the numbers 1..n.
// Unique old numbers (the usual case) are rewritten by one statement and the rows read again;
// otherwise row by row through the cursor.
void GridModel::renumberSortt(const std::vector<int>& rows, const std::vector<int>& oldSortt) {
  Recordset& t = *table_;
  std::vector<int> sorted = oldSortt;
  std::sort(sorted.begin(), sorted.end());
  const bool unique = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  platform::db::Transaction transaction(*own_);
  if (unique && !oldSortt.empty()) {
    QString pairs;
    pairs.reserve(qsizetype(oldSortt.size()) * 16);
    for (size_t pos = 0; pos < oldSortt.size(); ++pos)
      pairs += QStringLiteral("%1(%2,%3)").arg(pos ? QStringLiteral(",") : QString()).arg(oldSortt[pos]).arg(pos + 1);
    own_->execute(QStringLiteral("UPDATE allm SET sortt = m.column2 FROM (VALUES %1) AS m WHERE allm.sortt = m.column1").arg(pairs));
  } else {
    for (size_t pos = 0; pos < rows.size(); ++pos) {
      t.setPosition(rows[pos]);
      t.setValue(QStringLiteral("sortt"), int(pos) + 1);
      t.post();
    }
  }
  transaction.commit();
  if (unique) reopenTable();
  else t.sort(QStringLiteral("sortt"));
}

void GridModel::reopenTable() {
  auto fresh = std::make_unique<Recordset>(*own_, QString::fromLatin1(kSelectAllm), QVariantList{},
                                           platform::db::LockType::Optimistic);
  // Whoever listens to edits of the table keeps listening.
  fresh->beforeEdit = table_->beforeEdit;
  fresh->afterPost = table_->afterPost;
  table_ = std::move(fresh);
  if (structureFilter_) table_->setFilter(isMainPartRow);
}

void GridModel::setStructureFilter(bool on) {
  if (!table_ || on == structureFilter_) return;
  beginResetModel();
  structureFilter_ = on;
  table_->setFilter(on ? std::function<bool(const Recordset&)>(isMainPartRow) : nullptr);
  endResetModel();
}

int GridModel::mainPartRowAtOrAbove(int row) const {
  for (int r = row; r >= 0; --r)
    if (text(r, QStringLiteral("ismp")).trimmed() == kMainPartFlag) return r;
  return row;
}

void GridModel::GroupElements() {
  if (!table_) return;
  if (structureFilter_) setStructureFilter(false);
  rebuild([&] {
    Recordset& t = *table_;
    // Marks are told apart by prefix and number together (Б1, К1 and Р1 share mp "1").
    const auto keyOf = [&] { return t.text(QStringLiteral("mprefix_mpn")) + QStringLiteral("@#@") + t.text(QStringLiteral("SPN")); };
    constexpr int kMerged = -1;  // the key's first row shows the count; its later rows go
    QHash<QString, int> counts;
    for (int row = 0; row < t.recordCount(); ++row) {
      t.setPosition(row);
      const QString key = keyOf();
      if (t.text(QStringLiteral("ismp")).trimmed() == kMainPartFlag) counts.insert(key, 0);
      else if (!counts.contains(key)) counts.insert(key, 1);
      else if (counts[key] != 0) ++counts[key];
    }
    platform::db::Transaction transaction(*own_);
    int row = 0;
    while (row < t.recordCount()) {
      t.setPosition(row);
      const QString key = keyOf();
      const int count = counts.value(key);
      if (count == kMerged && t.text(QStringLiteral("qty")).isEmpty()) {
        t.deleteCurrent();
        continue;
      }
      if (count >= 2) {
        t.setValue(QStringLiteral("qty"), QString::number(count));
        t.post();
        counts[key] = kMerged;
      }
      ++row;
    }
    transaction.commit();
  });
}

void GridModel::setProfileEditorRow(int row) {
  const int old = std::exchange(profileEditorRow_, row);
  const int column = columnOfField(QStringLiteral("PROFILE"));
  for (int r : {old, row})
    if (r >= 0 && r < rowCount()) emit dataChanged(index(r, column), index(r, column));
}

void GridModel::setForce(int row, const QString& value) {
  if (startEdit(row, QStringLiteral("USILM"))) writeField(row, QStringLiteral("USILM"), value, EditedProperty);
}

void GridModel::setForceForBlock(int row, bool include) {
  if (row < 0 || row >= rowCount()) return;
  const QString field = QStringLiteral("mprefix_mpn");  // the whole mark: Б1 and К1 share mp "1"
  const QString mark = text(row, field);
  int first = row;
  while (first > 0 && text(first - 1, field) == mark) --first;
  for (int r = first; r < rowCount() && text(r, field) == mark; ++r) {
    const QString force = text(r, QStringLiteral("USILM"));
    const bool change = include ? force.isEmpty() : force == QLatin1String("*");
    if (change && startEdit(r, QStringLiteral("USILM")))
      writeField(r, QStringLiteral("USILM"), include ? QStringLiteral("*") : QString(), EditedProperty);
  }
}

}  // namespace tarsel
