// Writes an exchange file from the collected rules, message references and data tables:
// into a temporary file beside the target, renamed over it only when everything is written.
#pragma once

#include "zelmo/exchange/export_record.h"
#include "zelmo/language/reference_lists.h"

#include <QList>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace zelmo::exchange {

// What failed, worded for the user; no file is left behind.
class ExportError : public std::runtime_error {
 public:
  explicit ExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

struct ExportContent {
  QList<ExportRecord> rules;
  QStringList tables;             // "Table" or "DataSource.Table"
  bool messages = false;          // copy the referenced prompts and captions
  QStringList messageReferences;  // "p<n>", "i<n>"
};

struct ExportSources {
  // The file of a data source by name ("MIRELRULES", "MirelBase", ...); "" when unknown.
  std::function<QString(const QString& dataSource)> databasePath;
  // The table catalogue: which data source holds a table.
  const QList<language::TableListEntry>* tableList = nullptr;
  // Called after each writing step with the step number (1..11) and its progress text
  // number (162 rules, 163 messages, 164 tables).
  std::function<void(int step, int textNumber)> progress;
  // For tests: the largest size the file may reach, in pages (simulates a full disk).
  int maxPageCount = 0;
};

// Writes the exchange file at target (replacing one that exists). Sources are opened
// read-only. Throws ExportError naming what failed; the target is then unchanged.
void writeExchangeFile(const std::filesystem::path& target, const ExportContent& content,
                       const ExportSources& sources);

// Resolves a table reference through the catalogue: {data source, table} or empty texts
// when the catalogue lacks the table or gives it another data source than the reference.
std::pair<QString, QString> resolveTableReference(const QString& reference,
                                                  const QList<language::TableListEntry>& tableList);

}  // namespace zelmo::exchange
