// The database update run: opens the patch and product databases, orders the version
// patches, and brings every outdated product database up to date, one patch at a time.
#pragma once

#include <memory>
#include <vector>

#include "pelvar/flavour.h"
#include "pelvar/growable_arrays.h"
#include "pelvar/registry_access.h"
#include "pelvar/update/database_names.h"
#include "pelvar/update/mrv_patch_database.h"

namespace pelvar::update {

// The launcher's update step: patches the host databases and reports on standard error what
// failed; returns normally whatever happened.
void RunDatabaseUpdate(const Registry& registry, const Flavour& flavour);

class DatabaseUpdater {
 public:
  // Opens every patch of DataPath\DatabaseUpdate and DataPath\DatabaseUpdate\Projects and the
  // 17 product databases. `outdatedCheck` is the process's flag that lets the version pass
  // run once per process.
  DatabaseUpdater(const Registry& registry, const Flavour& flavour, bool& outdatedCheck);
  ~DatabaseUpdater();
  DatabaseUpdater(const DatabaseUpdater&) = delete;
  DatabaseUpdater& operator=(const DatabaseUpdater&) = delete;

  bool Run();
  bool CheckOutdated();

  const PointerArray<MrvPatchDatabase>& Patches() const { return patches_; }
  const PointerArray<MrvPatchDatabase>& ProjectPatches() const { return projectPatches_; }
  const PointerArray<MrvDatabase>& Targets() const { return targets_; }

 private:
  void OpenPatches(const MrvString& folder, PointerArray<MrvPatchDatabase>& into);
  void SortPatches();
  // Applies one patch to one product database in one transaction with its stamp; false (and
  // the database left as it was) when anything failed.
  bool ApplyPatch(MrvPatchDatabase& patch, MrvDatabase& target, bool projectPatch);
  // Tells that the patch was not applied to the database, or, when another program holds it,
  // that its patches are tried again at the next start; nothing more of one replaced, which was
  // told when it was found. Returns false.
  static bool NotApplied(const MrvPatchDatabase& patch, const MrvDatabase& target);
  // The version pass, then the project pass.
  bool ApplyPatches();

  DatabaseConfiguration configuration_;
  int language_;
  bool& outdatedCheck_;
  PointerArray<MrvPatchDatabase> patches_;
  PointerArray<MrvPatchDatabase> projectPatches_;
  PointerArray<MrvDatabase> targets_;
};

}  // namespace pelvar::update
