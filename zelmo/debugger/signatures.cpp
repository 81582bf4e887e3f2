// Reading the signature tables of the function library.
#include "zelmo/debugger/signatures.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"

namespace zelmo::debugger {

// Reads the signature tables into memory and finds the overloads of a function name.
// loadSignatures goes through the enum values, readTable builds its query from the column counts
// given here, and setRows stores the rows with an index by name that overloads uses later. The
// enum value is the position in this list and in the arrays of SignatureTables, so the enum, this
// list and kSignatureTableCount must change together.
const SignatureTableInfo& tableInfo(SignatureTable table) {
  static const std::array<SignatureTableInfo, kSignatureTableCount> infos = {{
      {"Coordinate_System", 4, 3, 4, 3},
      {"Geometry_Arithmetics", 4, 3, 4, 3},
      {"Supply", 2, 3, 2, 3},
      {"Query_Get", 12, 9, 7, 6},
      {"Calculation", 12, 9, 8, 6},
      {"Tables", 12, 9, 8, 9},
      {"Related_To_Specific_Object_Type", 12, 9, 2, 2},
      {"Creation", 12, 9, 12, 9},
      {"Modification", 12, 9, 12, 9},
      {"Connection", 12, 9, 12, 9},
  }};
  return infos[int(table)];
}

// The pointers lead into the stored vector, so they must not be kept beyond the next setRows for
// that table or the life of this object. The name must match in case too; an unknown one gives an
// empty list.
QList<const Signature*> SignatureTables::overloads(SignatureTable table, const QString& name) const {
  QList<const Signature*> out;
  const auto it = byName_[int(table)].constFind(name);
  if (it == byName_[int(table)].constEnd()) return out;
  for (int index : *it) out.append(&rows_[int(table)][index]);
  return out;
}

void SignatureTables::setRows(SignatureTable table, std::vector<Signature> rows) {
  rows_[int(table)] = std::move(rows);
  QHash<QString, QList<int>>& index = byName_[int(table)];
  // Old positions would point at the wrong rows of the new vector. Positions are then added in
  // ascending order, which keeps overloads in table order.
  index.clear();
  for (int i = 0; i < int(rows_[int(table)].size()); ++i) index[rows_[int(table)][i].name].append(i);
}

namespace {

using platform::db::Connection;
using platform::db::Reader;

std::vector<Signature> readTable(Connection& connection, const SignatureTableInfo& info) {
  const QString table = connection.findTable(QString::fromLatin1(info.name));
  if (table.isEmpty()) return {};
  QStringList columns{"F"};
  // The reading loop below depends on this column order: F, the input pairs, the output triples,
  // then E. Query_Get thus has 1 + 24 + 27 + 1 = 53 columns.
  for (int k = 1; k <= info.inputColumns; ++k) columns << QString("I%1").arg(k) << QString("IS%1").arg(k);
  for (int k = 1; k <= info.outputColumns; ++k)
    columns << QString("OT%1").arg(k) << QString("OV%1").arg(k) << QString("OS%1").arg(k);
  columns << "E";
  QStringList quoted;
  for (const QString& c : columns) quoted << platform::db::quoteIdentifier(c);
  Reader reader(connection, "SELECT " + quoted.join(',') + " FROM " + platform::db::quoteIdentifier(table));
  std::vector<Signature> rows;
  while (reader.next()) {
    Signature s;
    int c = 0;
    s.name = reader.text(c++);
    // c moves on for unused inputs as well, otherwise the outputs and E would be read from the
    // wrong columns. For Query_Get the outputs start at column 25 and E is column 52, counted from
    // 0.
    for (int k = 0; k < info.inputColumns; ++k, c += 2) {
      if (k < info.inputsUsed) s.inputs.push_back({reader.text(c), reader.text(c + 1)});
    }
    for (int k = 0; k < info.outputColumns; ++k, c += 3) {
      if (k < info.outputsUsed) s.outputs.push_back({reader.text(c), reader.text(c + 1), reader.text(c + 2)});
    }
    s.error = reader.text(c);
    rows.push_back(std::move(s));
  }
  return rows;
}

}  // namespace

SignatureTables loadSignatures(const ConnectionStringLookup& connectionString) {
  Connection connection(connectionString(db_names::kZelmo));
  SignatureTables tables;
  for (int t = 0; t < kSignatureTableCount; ++t)
    tables.setRows(SignatureTable(t), readTable(connection, tableInfo(SignatureTable(t))));
  // Stays empty when the table is missing; callStackFunction then knows no name.
  QHash<QString, QString> stackFunctions;
  if (const QString table = connection.findTable("Stack_Variable_Work"); !table.isEmpty()) {
    Reader reader(connection, "SELECT \"Function\", Error FROM " + platform::db::quoteIdentifier(table));
    while (reader.next())
      if (!stackFunctions.contains(reader.text(0))) stackFunctions.insert(reader.text(0), reader.text(1));
  }
  tables.setStackFunctions(std::move(stackFunctions));
  return tables;
}

}  // namespace zelmo::debugger
