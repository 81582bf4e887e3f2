// Statement handles, searched-statement outcomes and positional reading over ODBC.
#include "pelvar/update/odbc_statement.h"

#include "pelvar/open_files_limit.h"
#include "pelvar/update/system_failures.h"

#include <map>
#include <string_view>

namespace pelvar::update {

namespace {

// What is known of each connection. One thread runs the update.
struct ConnectionNotes {
  bool lockRefused = false;
  const platform::odbc::DriverSqlite* sqlite = nullptr;
};

std::map<SQLHDBC, ConnectionNotes>& notes() {
  static std::map<SQLHDBC, ConnectionNotes> known;
  return known;
}

// SQLite's primary codes of a file that cannot be opened and of a failed read or write.
constexpr int kCannotOpen = 14;
constexpr int kIoError = 10;

}  // namespace

bool LockRefused(SQLHDBC connection) {
  const auto found = notes().find(connection);
  return found != notes().end() && found->second.lockRefused;
}
void NoteLockRefusal(SQLHDBC connection) { notes()[connection].lockRefused = true; }
void ForgetConnection(SQLHDBC connection) { notes().erase(connection); }
bool GivenUp(SQLHDBC connection) { return LockRefused(connection) || DescriptorLimitReached(); }

void NoteDriverSqlite(SQLHDBC connection, const platform::odbc::DriverSqlite& sqlite) {
  notes()[connection].sqlite = &sqlite;
}

int SystemErrorOf(SQLHDBC connection) {
  const auto found = notes().find(connection);
  return found != notes().end() && found->second.sqlite ? found->second.sqlite->systemError() : 0;
}

// The SQLite driver ends its messages with SQLite's result code: " (5)" is SQLITE_BUSY, and the
// extended codes keep the primary one in their low byte.
int SqliteCodeOf(const MrvString& diagnostic, SQLINTEGER nativeError) {
  const std::u16string_view text = diagnostic.View();
  if (text.find(u"[SQLite]") == std::u16string_view::npos) return 0;
  if (nativeError != 0) return static_cast<int>(nativeError);
  const std::size_t open = text.rfind(u" (");
  if (open == std::u16string_view::npos || !text.ends_with(u')')) return 0;
  const std::u16string_view digits = text.substr(open + 2, text.size() - open - 3);
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of(u"0123456789") != std::u16string_view::npos)
    return 0;
  int code = 0;
  for (const char16_t digit : digits) code = code * 10 + (digit - u'0');
  return code;
}

void NoteFailureCause(SQLHDBC connection, const MrvString& diagnostic, SQLINTEGER nativeError) {
  const int code = SqliteCodeOf(diagnostic, nativeError) & 0xff;
  if (IsLockRefusal(diagnostic, nativeError))
    NoteLockRefusal(connection);
  else if ((code == kCannotOpen || code == kIoError) && AtOpenFilesLimit(SystemErrorOf(connection)))
    NoteDescriptorLimit();
}

MrvString ReasonInWords(const MrvString& diagnostic, SQLHDBC connection, SQLINTEGER nativeError) {
  const int code = SqliteCodeOf(diagnostic, nativeError) & 0xff;
  if (code != kCannotOpen && code != kIoError) return diagnostic;
  const MrvString words = SystemCauseWords(SystemErrorOf(connection));
  return words.IsEmpty() ? diagnostic : words;
}

// SQLITE_BUSY (5) or SQLITE_LOCKED (6).
bool IsLockRefusal(const MrvString& diagnostic, SQLINTEGER nativeError) {
  const int code = SqliteCodeOf(diagnostic, nativeError) & 0xff;
  return code == 5 || code == 6;
}

OdbcStatement::OdbcStatement(SQLHDBC connection) : connection_(connection) {
  if (connection == SQL_NULL_HDBC || !Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_)))
    handle_ = SQL_NULL_HSTMT;
}

SQLRETURN OdbcStatement::Noted(SQLRETURN result) {
  if (!Succeeded(result) && result != SQL_NO_DATA) NoteFailureCause(connection_, Diagnostic());
  return result;
}

OdbcStatement::~OdbcStatement() {
  if (IsValid()) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

// A held connection runs nothing more: each statement would wait the driver's whole timeout again.
SQLRETURN OdbcStatement::ExecDirect(const MrvString& text) {
  return IsValid() && !GivenUp(connection_) ? Noted(SQLExecDirectW(handle_, Wide(text), SQL_NTS)) : SQL_ERROR;
}

SQLRETURN OdbcStatement::Prepare(const MrvString& text) {
  return IsValid() && !GivenUp(connection_) ? Noted(SQLPrepareW(handle_, Wide(text), SQL_NTS)) : SQL_ERROR;
}

SQLRETURN OdbcStatement::Execute() {
  return IsValid() && !GivenUp(connection_) ? Noted(SQLExecute(handle_)) : SQL_ERROR;
}

SQLRETURN OdbcStatement::Columns(const MrvString& tablePattern) {
  if (!IsValid() || GivenUp(connection_)) return SQL_ERROR;
  return Noted(SQLColumnsW(handle_, nullptr, 0, nullptr, 0, Wide(tablePattern), SQL_NTS, nullptr, 0));
}

SQLRETURN OdbcStatement::Tables() {
  if (!IsValid() || GivenUp(connection_)) return SQL_ERROR;
  return Noted(SQLTablesW(handle_, nullptr, 0, nullptr, 0, nullptr, 0, Wide(u"TABLE"), 5));
}

SQLRETURN OdbcStatement::Fetch() { return IsValid() ? Noted(SQLFetch(handle_)) : SQL_ERROR; }

void OdbcStatement::CloseCursor() {
  if (IsValid()) SQLFreeStmt(handle_, SQL_CLOSE);
}

void OdbcStatement::BindTextParameters(const std::vector<MrvString>& values) {
  if (!IsValid()) return;
  parameterLengths_.assign(values.size(), 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const MrvString& value = values[i];
    parameterLengths_[i] = static_cast<SQLLEN>(value.Length()) * 2;
    SQLBindParameter(handle_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                     static_cast<SQLULEN>(value.Length() > 0 ? value.Length() : 1), 0, Wide(value),
                     parameterLengths_[i] + 2, &parameterLengths_[i]);
  }
}

Outcome OdbcStatement::ExecuteSearched(const MrvString* directText) {
  const SQLRETURN result = directText ? ExecDirect(*directText) : Execute();
  if (result == SQL_NO_DATA) return Outcome::NoRow;
  return Succeeded(result) ? Outcome::Done : Outcome::Failed;
}

MrvString OdbcStatement::Diagnostic(SQLINTEGER* nativeError) const {
  SQLWCHAR state[6] = {};
  SQLWCHAR message[1024] = {};
  SQLINTEGER code = 0;
  SQLSMALLINT length = 0;
  if (nativeError) *nativeError = 0;
  if (!IsValid() || !Succeeded(SQLGetDiagRecW(SQL_HANDLE_STMT, handle_, 1, state, &code, message, 1024, &length)))
    return MrvString();
  if (nativeError) *nativeError = code;
  return MrvString(reinterpret_cast<const char16_t*>(message));
}

MrvString PlainReason(const MrvString& diagnostic) {
  if (IsLockRefusal(diagnostic)) return MrvString(kInUseByAnotherProgram);
  constexpr std::size_t npos = std::u16string_view::npos;
  std::u16string_view text = diagnostic.View();
  for (std::size_t close; text.starts_with(u'[') && (close = text.find(u']')) != npos;) text.remove_prefix(close + 1);
  if (const std::size_t open = text.rfind(u" ("); open != npos && text.ends_with(u')')) {
    const std::u16string_view code = text.substr(open + 2, text.size() - open - 3);
    if (!code.empty() && code.find_first_not_of(u"0123456789") == npos) text = text.substr(0, open);
  }
  return MrvString(text);
}

int RowReader::BindText(SQLUSMALLINT column, int width) {
  Slot& slot = slots_.emplace_back();
  slot.text.assign(static_cast<std::size_t>(width), u'\0');
  SQLBindCol(statement_.Handle(), column, SQL_C_WCHAR, slot.text.data(), static_cast<SQLLEN>(width) * 2, &slot.indicator);
  return static_cast<int>(slots_.size()) - 1;
}

int RowReader::BindInteger(SQLUSMALLINT column) {
  Slot& slot = slots_.emplace_back();
  SQLBindCol(statement_.Handle(), column, SQL_C_SLONG, &slot.number, 0, &slot.indicator);
  return static_cast<int>(slots_.size()) - 1;
}

MrvString RowReader::Text(int slot) const {
  const Slot& s = slots_[static_cast<std::size_t>(slot)];
  if (s.indicator == SQL_NULL_DATA) return MrvString();
  return MrvString(s.text.data());  // a longer text arrives cut to the buffer, terminated
}

long RowReader::Integer(int slot) const {
  const Slot& s = slots_[static_cast<std::size_t>(slot)];
  return s.indicator == SQL_NULL_DATA ? 0 : s.number;
}

}  // namespace pelvar::update
