// Prepared statements per row shape.
#include "pelvar/update/prepared_statements.h"

#include <algorithm>
#include <cctype>

#include "pelvar/report_message.h"

namespace pelvar::update {

PreparedStatements::Entry& PreparedStatements::Get(const std::string& shape, const std::function<BuiltStatement()>& build) {
  auto found = entries_.find(shape);
  if (found != entries_.end()) return found->second;
  Entry& entry = entries_[shape];
  entry.built = build();
  entry.statement = std::make_unique<OdbcStatement>(database_.ConnectionHandle());
  entry.prepared = PrepareWrite(*entry.statement, entry.built.text, database_.Dialect(), noMatch_);
  if (entry.prepared) BindParameters(entry.statement->Handle(), entry.built.parameters);
  return entry;
}

bool PrepareWrite(OdbcStatement& statement, const MrvString& text, const SqlDialect& dialect,
                  PreparedStatements::NoMatch noMatch) {
  const bool told = noMatch == PreparedStatements::NoMatch::Told;
  // A driver or SQLite too old for the kept form (RETURNING) still runs the write as it is.
  if (const std::optional<MrvString> kept = dialect.KeptWrite(text, told);
      kept && Succeeded(statement.Prepare(*kept, told ? OdbcStatement::NoMatch::EmptyResult : OdbcStatement::NoMatch::NoData)))
    return true;
  return Succeeded(statement.Prepare(text));
}

void BindParameters(SQLHSTMT statement, const std::vector<const ColumnDefinition*>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i]->BindParameter(statement, static_cast<SQLUSMALLINT>(i + 1));
}

bool IsConstraintFailure(const OdbcStatement& statement) {
  std::string text = statement.Diagnostic().ToUtf8();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text.find("constraint") != std::string::npos;
}

void ReportStatementFailure(const MrvString& text, const OdbcStatement& statement) {
  ReportMessage(text);
  const MrvString diagnostic = statement.Diagnostic();
  if (!diagnostic.IsEmpty()) ReportMessage(diagnostic);
}

}  // namespace pelvar::update
