// Internal: the temporary files that whole-file writes put beside their targets, and clearing
// away those that killed or failed writes left behind.
#pragma once

#include <QString>
#include <chrono>
#include <filesystem>

namespace platform::db::detail {

// A write in progress keeps its files locked and written to; one left alone this long is over (and
// a folder made a moment ago may be one whose maker has not locked it yet).
inline constexpr auto kStaleAfter = std::chrono::minutes(1);

// True when a file or folder was written less than kStaleAfter ago: too recent for its lock to
// tell. One dated further ahead than that was not written a moment ago, but before the clock was
// set back: its lock decides, as for any other.
bool writtenAMomentAgo(std::filesystem::file_time_type written);

// A kind of temporary file: the word its names carry ("new", "compact") and the form of the
// random part that makes each name unique, a regular expression matching exactly what the
// writer of that kind generates.
struct TemporaryKind {
  QString word;
  QString randomPart;
};

// The name of a temporary file of kind for target, beside it: ".<target name>.<word>-<random>".
QString temporaryName(const std::filesystem::path& target, const TemporaryKind& kind, const QString& random);

// Removes the temporary files of kind that earlier writes of target left beside it, with their
// journal, WAL and shared-memory files, when they are stale: not written for a while and locked
// by no process. A journal, WAL or shared-memory file goes only once its temporary is gone
// (SQLite locks the temporary, not them). Files of other targets, of another form or kind, and
// links stay. Best effort: what cannot be removed stays, and nothing is reported.
void removeStaleTemporaries(const std::filesystem::path& target, const TemporaryKind& kind);

}  // namespace platform::db::detail
