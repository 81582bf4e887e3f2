// The function library's signature tables: for each function name, the typed inputs it takes
// from which stack and the typed outputs it leaves; several rows of one name are overloads.
#pragma once

#include "zelmo/language/host_databases.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <vector>

namespace zelmo::debugger {

struct SignatureInput {
  QString type;   // empty: no such input
  QString stack;  // "s", "c" or "r"
};

struct SignatureOutput {
  QString type;  // empty: no such output
  QString value;
  QString stack;
};

struct Signature {
  QString name;  // column F
  std::vector<SignatureInput> inputs;
  std::vector<SignatureOutput> outputs;
  QString error;  // column E: shown when no overload of the name fits
};

// The ten tables, in the order they are read.
enum class SignatureTable {
  CoordinateSystem,
  GeometryArithmetics,
  Supply,
  QueryGet,
  Calculation,
  Tables,
  RelatedToSpecificObjectType,
  Creation,
  Modification,
  Connection,
};
inline constexpr int kSignatureTableCount = 10;

struct SignatureTableInfo {
  const char* name;  // table of the function library
  int inputColumns;  // I1..In stored
  int outputColumns;
  int inputsUsed;  // the first inputs and outputs that the debugger reads
  int outputsUsed;
};
const SignatureTableInfo& tableInfo(SignatureTable table);

class SignatureTables {
 public:
  // The rows of a table whose F equals name exactly, in table order.
  QList<const Signature*> overloads(SignatureTable table, const QString& name) const;
  const std::vector<Signature>& rows(SignatureTable table) const { return rows_[int(table)]; }

  void setRows(SignatureTable table, std::vector<Signature> rows);
  // The error texts of the built-in stack and variable functions (first row of a name).
  const QHash<QString, QString>& stackFunctions() const { return stackFunctions_; }
  void setStackFunctions(QHash<QString, QString> errors) { stackFunctions_ = std::move(errors); }

 private:
  std::array<std::vector<Signature>, kSignatureTableCount> rows_;
  std::array<QHash<QString, QList<int>>, kSignatureTableCount> byName_;
  QHash<QString, QString> stackFunctions_;
};

// Reads the ten signature tables and Stack_Variable_Work from the function library. A table
// the library lacks reads as empty; a library that cannot be opened throws
// platform::db::DbError.
SignatureTables loadSignatures(const ConnectionStringLookup& connectionString);

}  // namespace zelmo::debugger
