// The table functions: a current table and key are set, items of the current row are read or
// written, new rows appended. The debugger checks each call against the table's definition in
// its own database and pushes descriptions in place of data.
#include "zelmo/debugger/engine.h"
#include "zelmo/debugger/numbers.h"

#include "platform/db/db.h"

namespace zelmo::debugger {

namespace {

bool isIntegerType(const QString& type) { return type == u"Integer" || type == u"IntegerR"; }

QString withoutFinalR(const QString& type) { return type.endsWith(u'R') ? type.chopped(1) : type; }

}  // namespace

// Lives for one call and works directly on the engine's statement stack. The checks come first and
// return at the first failure, so the operands are popped only once a call has succeeded.
class TableFunctions {
 public:
  explicit TableFunctions(Engine& engine) : e_(engine), s_(engine.state.statement) {}

  void run(const QString& name) {
    try {
      if (name == u"ATSETTABLE") return setTable();
      if (name == u"ATGETTABLE") return getTable();
      if (name == u"ATSETKEY") return setKey();
      if (name == u"ATGETITEM") return item(false);
      if (name == u"ATSETITEM") return item(true);
      if (name == u"ATAPPNEWLINE" || name == u"MRVAPPNEWLINE") return appendLine();
      if (name == u"ATFIRSTKEY" || name == u"ATFIRSTKEYINTP") return firstKey();
    } catch (const platform::db::DbError& error) {
      // A table that cannot be read stops this row only.
      e_.fail(e_.messageText(80) + ' ' + tableInError_ + '\n' + error.message());
    }
  }

 private:
  QString mt(int n) const { return e_.messageText(n); }
  QString joined(std::initializer_list<QString> parts) const { return QStringList(parts).join(u' '); }
  void fail(const QString& text) { e_.fail(text); }

  QList<TableColumn> columnsOf(const language::TableListEntry& entry) {
    // Noted before the read, because the handler in run() needs the table's name when the read
    // throws.
    tableInError_ = entry.name;
    return e_.host_.tableColumns(entry);
  }

  void setTable() {
    if (s_.empty()) return fail(mt(83));
    if (s_.top().type != u"String") return fail(mt(82));
    const language::TableListEntry* entry = e_.host_.findTable(s_.top().value);
    if (!entry) return fail(joined({mt(80), s_.top().value, mt(81)}));
    QStringList names;
    for (const TableColumn& c : columnsOf(*entry)) names.append(c.name);
    e_.state.table = ActualTable{entry->name, names};
    s_.pop();
  }

  void getTable() {
    if (!e_.state.table) return fail(mt(84));
    s_.push({"String", e_.state.table->name, {}});
  }

  void setKey() {
    if (s_.empty()) return fail(mt(83));
    const StackRow& top = s_.top();
    if (top.type != u"String" && !isIntegerType(top.type)) return fail(joined({mt(85), top.value, mt(86)}));
    // Type and value are copied here because the pop below may free the row that top refers to.
    e_.state.key = ActualKey{top.type, top.value};
    s_.pop();
  }

  // A warning: the run goes on with nothing changed.
  bool warnTableAndKey() {
    const bool table = bool(e_.state.table), key = bool(e_.state.key);
    if (table && key) return false;
    e_.ui_.error(!table && !key ? mt(93) : !table ? mt(95) : mt(94));
    return true;
  }

  void item(bool set) {
    // Setting needs two rows, the column number on top and the value under it; getting needs the
    // column number alone.
    if (set ? s_.size() < 2 : s_.empty()) return fail(set ? mt(99) : mt(83));
    if (warnTableAndKey()) return;
    // A copy and not a reference: the text is used again for the pushed description, after the row
    // has been popped.
    const StackRow column = s_.at(1);
    if (!isIntegerType(column.type)) return fail(joined({mt(91), column.value, mt(92)}));
    QString itemType;
    if (set) {
      const StackRow& value = s_.at(2);
      if (value.type != u"Double" && value.type != u"String" && !isIntegerType(value.type))
        return fail(joined({mt(97), value.value, mt(98)}));
      itemType = value.type;
    }
    const QString kind = checkItem(roundToInt(numericValue(column.value)), set, itemType);
    // checkItem reports its failures itself, so a stopped run has to leave here, with the operands
    // still on the stack.
    if (!e_.running) return;
    s_.pop();
    if (set)
      s_.pop();
    else
      s_.push({kind, joined({"Item", column.value, "from table", e_.state.table->name}), {}});
  }

  // The item checks of ATGETITEM and ATSETITEM; gives the addressed column's kind.
  QString checkItem(int c, bool set, const QString& itemType) {
    // Table and key can be dereferenced unchecked in this method because item() has already passed
    // warnTableAndKey().
    const ActualTable& table = *e_.state.table;
    // The definition is read again and narrowed to the columns noted when the table was set. A
    // table no longer found leaves the list empty and ends in the missing-key failure below.
    QList<TableColumn> fields;
    if (const language::TableListEntry* entry = e_.host_.findTable(table.name))
      for (const TableColumn& field : columnsOf(*entry))
        if (table.columns.contains(field.name, Qt::CaseInsensitive)) fields.append(field);
    const auto key = std::find_if(fields.begin(), fields.end(), [](const TableColumn& f) { return f.key; });
    if (key == fields.end()) return fail(joined({mt(80), table.name, mt(87)})), QString();
    // This comparison is exact: a key set from an IntegerR row does not match a key column of kind
    // Integer.
    if (key->kind != e_.state.key->type) return fail(mt(88)), QString();
    // Column numbers count from 0, so three fields accept 0 to 2.
    if (c < 0 || c >= fields.size()) return fail(mt(89)), QString();
    const QString kind = fields[c].kind;
    // When setting, a final R is ignored on both sides, so an IntegerR value fits an Integer
    // column, and a column without a kind is refused. When getting, the kind must be exactly
    // String, Integer or Double.
    if (set ? withoutFinalR(kind) != withoutFinalR(itemType) || kind.isEmpty()
            : kind != u"String" && kind != u"Integer" && kind != u"Double")
      return fail(set ? mt(96) : mt(90)), QString();
    return kind;
  }

  void appendLine() {
    if (!e_.state.table) return e_.ui_.error(mt(95));
    const QString table = e_.state.table->name;
    // keyType() reads the columns without going through columnsOf(), so the name for the error
    // text is noted here.
    tableInError_ = table;
    const QString keyType = e_.keyType(table);
    if (keyType.isEmpty()) return fail(joined({mt(80), table, mt(87)}));
    s_.push({keyType, joined({"New line in Table", table, "with key", keyType}), {}});
  }

  void firstKey() {
    if (s_.size() < 2) return fail(mt(99));
    // The table name is the top row and the second String lies under it. Both stay on the stack
    // until every check has passed.
    if (s_.at(1).type != u"String") return fail(mt(100));
    const language::TableListEntry* entry = e_.host_.findTable(s_.at(1).value);
    if (!entry) return fail(joined({mt(80), s_.at(1).value, mt(81)}));
    if (s_.at(2).type != u"String") return fail(mt(101));
    const QList<TableColumn> fields = columnsOf(*entry);
    if (std::none_of(fields.begin(), fields.end(),
                     [](const TableColumn& f) { return f.name.compare(u"Section", Qt::CaseInsensitive) == 0; }))
      return fail(joined({mt(80), entry->name, mt(102)}));
    const auto key = std::find_if(fields.begin(), fields.end(), [](const TableColumn& f) { return f.key; });
    if (key == fields.end() || key->kind.isEmpty() || key->kind == u"Double")
      return fail(joined({mt(80), entry->name, mt(87)}));
    const QString kind = key->kind;
    s_.pop();
    s_.pop();
    s_.push({kind, joined({mt(112), entry->name}), {}});
  }

  Engine& e_;
  Stack& s_;
  QString tableInError_;
};

void Engine::runTableFunction(const QString& name) { TableFunctions(*this).run(name); }

// Finds the column by the name Key, whereas item() and firstKey() go by the key flag. An unknown
// table, a missing column and a column without a kind all give an empty string, which appendLine()
// reports as one failure.
QString Engine::keyType(const QString& table) {
  const language::TableListEntry* entry = host_.findTable(table);
  if (!entry) return {};
  for (const TableColumn& column : host_.tableColumns(*entry))
    if (column.name.compare(u"Key", Qt::CaseInsensitive) == 0) return column.kind;
  return {};
}

}  // namespace zelmo::debugger
