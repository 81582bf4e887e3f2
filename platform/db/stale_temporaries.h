// Internal: the temporary files that whole-file writes put beside their targets, and clearing
// away those that killed or failed writes left behind.
#pragma once

#include <QString>
#include <filesystem>

namespace platform::db::detail {

// The name of a temporary file of `kind` ("new", "compact") for target, beside it:
// ".<target name>.<kind>-<random>". Only files of this form are ever cleared away.
QString temporaryName(const std::filesystem::path& target, const QString& kind, const QString& random);

// Removes from folder the temporary files of `kind` (any target's), with their journal, WAL and
// shared-memory files, that are stale: not written for a while and locked by no process. Best
// effort: what cannot be removed stays, and nothing is reported.
void removeStaleTemporaries(const std::filesystem::path& folder, const QString& kind);

}  // namespace platform::db::detail
