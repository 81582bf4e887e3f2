// The update run: version pass, then project pass, each patch applied to a database inside one
// transaction together with the versions it brings.
#include "pelvar/update/database_updater.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "pelvar/host_path.h"
#include "pelvar/report_message.h"
#include "pelvar/update/info_table.h"
#include "pelvar/update/system_failures.h"
#include "platform/odbc/connection_string.h"

namespace pelvar::update {

namespace {

// A product database the passes write into: connected, not given up (held by another program, or
// the process out of files), still the file it was connected to, and holding no commit of this run
// that is not known to be durable. Each of the others is told once, when first found.
bool Writable(const MrvDatabase& target) {
  return target.IsConnected() && !target.GivenUp() && !target.IsReplaced() && !target.IsUnsettled();
}

// The "*.mdb" entries of a folder other than folders, by name (the order the Windows listing
// gave on NTFS). A folder so named is skipped with a line; what is no regular file (a named
// pipe, a dangling link) is refused, and named, when it is opened.
std::vector<std::filesystem::path> PatchFiles(const MrvString& folder) {
  std::vector<std::filesystem::path> files, folders;
  std::error_code error;
  const std::filesystem::path path(folder.ToUtf8());
  std::filesystem::directory_iterator it(path, error), end;
  // Out of files, the folder cannot be listed: that is the cause, not an empty folder.
  if (error.value() == EMFILE || error.value() == ENFILE) NoteDescriptorLimit();
  for (; !error && it != end; it.increment(error)) {
    const std::string extension = it->path().extension().string();
    if (extension.size() != 4 ||
        !std::equal(extension.begin(), extension.end(), ".mdb", [](char a, char b) { return std::tolower(a) == b; }))
      continue;
    std::error_code unlooked;  // a dangling link cannot be looked at: it is no folder either
    (it->is_directory(unlooked) ? folders : files).push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::filesystem::path& named : folders)
    ReportMessage(MrvString().Format(u"Patch file %s is a folder, not a database; it is skipped.",
                                     ShownInReport(MrvString::FromUtf8(named.filename().string()))));
  return files;
}

template <typename T>
void DeleteAll(PointerArray<T>& array) {
  for (T* object : array) delete object;
  array.Free();
}

}  // namespace

void RunDatabaseUpdate(const Registry& registry, const Flavour& flavour) {
  static bool outdatedCheck = true;  // the version pass runs once per process
  platform::odbc::prepareProcess();
  try {
    DatabaseUpdater updater(registry, flavour, outdatedCheck);
    updater.Run();
  } catch (...) {  // the launch goes on whatever failed here
    ReportMessage(u"\nCritical Error!!");
  }
}

DatabaseUpdater::DatabaseUpdater(const Registry& registry, const Flavour& flavour, bool& outdatedCheck)
    : configuration_(registry, flavour), language_(ReadUserLanguage(registry)), outdatedCheck_(outdatedCheck) {
  ForgetDescriptorLimit();
  try {
    // Without a data folder there are no patches (never those of the working folder).
    if (!configuration_.DataPath().IsEmpty()) {
      const MrvString updateFolder = JoinHostPath(configuration_.DataPath(), u"DatabaseUpdate");
      OpenPatches(updateFolder, patches_);
      SortPatches();
      OpenPatches(JoinHostPath(updateFolder, u"Projects"), projectPatches_);
    }
    for (const char16_t* name : DatabaseNameTable()) {
      if (DescriptorLimitReached()) break;
      const MrvString connection = configuration_.GetConnectionString(name);
      targets_.Add(new MrvDatabase(connection, name, language_,
                                   connection.IsEmpty() ? configuration_.WhyNoConnectionString(name) : MrvString()));
    }
  } catch (...) {
    DeleteAll(patches_);
    DeleteAll(projectPatches_);
    DeleteAll(targets_);
    throw;
  }
}

DatabaseUpdater::~DatabaseUpdater() {
  DeleteAll(patches_);
  DeleteAll(projectPatches_);
  DeleteAll(targets_);
}

void DatabaseUpdater::OpenPatches(const MrvString& folder, PointerArray<MrvPatchDatabase>& into) {
  for (const std::filesystem::path& file : PatchFiles(folder)) {
    if (DescriptorLimitReached()) return;
    const MrvString name = MrvString::FromUtf8(file.filename().string());
    auto patch = std::make_unique<MrvPatchDatabase>(
        configuration_.GetFlavour().OdbcDriverPrefix() + JoinHostPath(folder, name), name, language_);
    if (patch->IsConnected()) into.Add(patch.release());
  }
}

// Oldest first; patches of equal version keep the order of the listing.
void DatabaseUpdater::SortPatches() {
  for (int i = 1; i < patches_.Count();) {
    if (patches_[i]->IsOlderThan(patches_[i - 1])) {
      std::swap(patches_[i], patches_[i - 1]);
      i = i > 1 ? i - 1 : i + 1;
    } else {
      ++i;
    }
  }
}

bool DatabaseUpdater::CheckOutdated() {
  if (patches_.Count() == 0) return false;
  const MrvPatchDatabase* newest = patches_[patches_.Count() - 1];
  for (MrvDatabase* target : targets_) {
    if (target->IsConnected() && target->IsOlderThan(newest) && outdatedCheck_) {
      outdatedCheck_ = false;
      return true;
    }
  }
  return false;
}

bool DatabaseUpdater::ApplyPatch(MrvPatchDatabase& patch, MrvDatabase& target, bool projectPatch) {
  if (!target.BeginTransaction()) {
    // Held by another program (the database could not leave the write-ahead log of an earlier
    // version), or replaced: told as a refused commit is, or told already.
    if (target.GivenUp() || target.IsReplaced()) return NotApplied(patch, target);
    ReportMessage(MrvString().Format(u"Unable to start a transaction in %s database.", target.GetName()));
    return false;
  }
  const bool applied = patch.ApplyTo(&target) &&
                       (projectPatch ? target.StampProjectsVersion(patch) : target.StampVersion(patch));
  // The stamp goes in with the patch, in one transaction: a file that holds it holds the patch.
  const auto stampInTheFile = [&] {
    return projectPatch ? !target.NeedsProjectPatch(patch) : !target.IsOlderThan(&patch);
  };
  switch (target.EndTransaction(applied, stampInTheFile)) {
    case TransactionEnd::Committed:
      ReportMessage(MrvString().Format(u"Patch %s applied to %s database.", ShownInReport(patch.GetName()), target.GetName()));
      return true;
    case TransactionEnd::CommittedNotDurable:
      // A later patch would build on a change that a power cut may still undo.
      ReportMessage(
          MrvString().Format(u"Patch %s applied to %s database, but the disk reported an error while making it durable;"
                             u" the database takes no further patch in this run.",
                             ShownInReport(patch.GetName()), target.GetName()));
      return true;
    case TransactionEnd::CommittedIntoMovedFile:
      ReportMessage(MrvString().Format(
          u"Patch %s was applied to the file %s database had before it was moved or deleted, not to the file now at %s;"
          u" it is tried again on that one at the next start.",
          ShownInReport(patch.GetName()), target.GetName(), ShownInReport(target.GetFile())));
      return false;
    case TransactionEnd::NotCommitted:
      break;
  }
  return NotApplied(patch, target);
}

bool DatabaseUpdater::NotApplied(const MrvPatchDatabase& patch, const MrvDatabase& target) {
  // Another program holds the database: said once, with what becomes of its patches, and the
  // database takes no further patch in this run, for each statement would wait for that program
  // again. One replaced was told when it was found.
  if (target.IsHeld())
    ReportMessage(target.HeldReport());
  else if (!target.IsReplaced() && !DescriptorLimitReached())
    ReportMessage(MrvString().Format(u"Patch %s was not applied to %s database; it is tried again at the next start.",
                                     ShownInReport(patch.GetName()), target.GetName()));
  return false;
}

bool DatabaseUpdater::Run() { return ApplyPatches(); }

bool DatabaseUpdater::ApplyPatches() {
  if (CheckOutdated()) {
    // A database that failed a version patch takes no later one: they may build on it.
    std::vector<bool> failed(static_cast<std::size_t>(targets_.Count()), false);
    for (MrvPatchDatabase* patch : patches_)
      for (int i = 0; i < targets_.Count() && !DescriptorLimitReached(); ++i) {
        MrvDatabase& target = *targets_[i];
        if (!failed[static_cast<std::size_t>(i)] && Writable(target) && target.IsOlderThan(patch) &&
            !ApplyPatch(*patch, target, false))
          failed[static_cast<std::size_t>(i)] = true;
      }
  }
  bool due = false;
  for (MrvDatabase* target : targets_)
    for (MrvPatchDatabase* patch : projectPatches_)
      due = due || (Writable(*target) && target->NeedsProjectPatch(*patch));
  if (!due) return true;
  for (MrvPatchDatabase* patch : projectPatches_)
    for (MrvDatabase* target : targets_)  // Writable: none once the process is out of files
      if (Writable(*target) && target->NeedsProjectPatch(*patch)) ApplyPatch(*patch, *target, true);
  return true;
}

}  // namespace pelvar::update
