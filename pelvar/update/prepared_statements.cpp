// Prepared statements per row shape.
#include "pelvar/update/prepared_statements.h"

#include <algorithm>
#include <cctype>

#include "pelvar/report_message.h"

namespace pelvar::update {

namespace {

WriteForm PrepareAsWritten(OdbcStatement& statement, const MrvString& text) {
  return Succeeded(statement.Prepare(text)) ? WriteForm::AsWritten : WriteForm::Unprepared;
}

}  // namespace

WriteForm PrepareWrite(OdbcStatement& statement, const MrvString& text, const SqlDialect& dialect) {
  // A driver or SQLite too old for the kept form still runs the write as it is written.
  if (const std::optional<MrvString> kept = dialect.KeptWrite(text); kept && Succeeded(statement.Prepare(*kept)))
    return WriteForm::Kept;
  return PrepareAsWritten(statement, text);
}

ChangeCount::ChangeCount(MrvDatabase& database) : statement_(database.ConnectionHandle()), reader_(statement_) {
  prepared_ = Succeeded(statement_.Prepare(SqlDialect::ChangeCountQuery()));
  slot_ = reader_.BindInteger(1);
}

Outcome ChangeCount::OfLastWrite() {
  long changed = -1;
  // Read to the end: a query left on its one row answers no row when it runs next, when the
  // driver steps it lazily (outside a transaction).
  if (prepared_ && Succeeded(statement_.Execute()))
    while (reader_.Next()) changed = reader_.Integer(slot_);
  statement_.CloseCursor();
  if (changed < 0) return Outcome::Failed;
  return changed > 0 ? Outcome::Done : Outcome::NoRow;
}

PreparedStatements::PreparedStatements(MrvDatabase& database, NoMatch noMatch) : database_(database) {
  if (noMatch == NoMatch::Told) changes_ = std::make_unique<ChangeCount>(database);
}

PreparedStatements::Entry& PreparedStatements::Get(const std::string& shape, const std::function<BuiltStatement()>& build) {
  auto found = entries_.find(shape);
  if (found != entries_.end()) return found->second;
  Entry& entry = entries_[shape];
  entry.built = build();
  entry.statement = std::make_unique<OdbcStatement>(database_.ConnectionHandle());
  // Without a usable change count a write keeps its written form, which tells a missed record.
  const WriteForm form = changes_ && !changes_->IsUsable()
                             ? PrepareAsWritten(*entry.statement, entry.built.text)
                             : PrepareWrite(*entry.statement, entry.built.text, database_.Dialect());
  entry.prepared = form != WriteForm::Unprepared;
  entry.kept = form == WriteForm::Kept;
  if (entry.prepared) BindParameters(entry.statement->Handle(), entry.built.parameters);
  return entry;
}

Outcome PreparedStatements::Run(Entry& entry) {
  if (!entry.prepared) return Outcome::Failed;
  const Outcome outcome = entry.statement->ExecuteSearched();
  if (outcome != Outcome::Done || !entry.kept || !changes_) return outcome;
  return changes_->OfLastWrite();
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
  if (GivenUp(statement.ConnectionHandle())) return;  // told once, by whoever gives the database up
  ReportMessage(text);
  const MrvString diagnostic = statement.Diagnostic();
  if (!diagnostic.IsEmpty()) ReportMessage(ReasonInWords(diagnostic, statement.ConnectionHandle()));
}

}  // namespace pelvar::update
