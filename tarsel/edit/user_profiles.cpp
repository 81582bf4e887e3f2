// Listing and importing the host's user profile classes.
#include "tarsel/edit/user_profiles.h"

#include "platform/db/db.h"
#include "platform/db/transaction.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tarsel {

using platform::db::Connection;
using platform::db::Recordset;

namespace {

// The section names of a host profile table, without the host's "zzzz" placeholders; empty
// when the table is not in the database. The name is checked against the schema and quoted.
QStringList sectionNames(Connection& profiles, const QString& tableName, bool* found = nullptr) {
  const QString table = profiles.findTable(tableName.trimmed());
  // Set before the early return, so a caller can tell a table that is not there from one that
  // holds no usable names.
  if (found) *found = !table.isEmpty();
  if (table.isEmpty()) return {};
  QStringList names;
  Recordset rs(profiles, QStringLiteral("SELECT SectionName FROM %1").arg(platform::db::quoteIdentifier(table)));
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    const QString name = rs.text(QStringLiteral("SectionName"));
    if (!name.isEmpty() && !name.contains(QLatin1String("zzzz"))) names << name;
  }
  return names;
}

// The names are case-folded on the way in, so a lookup in this set must fold its key the same way,
// as missingProfiles does.
QSet<QString> catalogueProfiles(Connection& own, const QString& classKey) {
  QSet<QString> names;
  Recordset rs(own, QStringLiteral("SELECT SECTNAME FROM main WHERE ulower(KEYMATER) = ulower(?)"), {classKey});
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) names.insert(platform::db::foldCase(rs.text(QStringLiteral("SECTNAME"))));
  return names;
}

// Host names the catalogue lacks under this class, compared without regard to case and returned in
// the host's spelling and row order. A host table that is not there gives an empty list, with
// found telling the two cases apart.
QStringList missingProfiles(Connection& profiles, Connection& own, const UserProfileClass& c, bool* found = nullptr) {
  const QSet<QString> present = catalogueProfiles(own, c.typeNameText);
  QStringList missing;
  for (const QString& name : sectionNames(profiles, c.tableName, found))
    if (!present.contains(platform::db::foldCase(name))) missing << name;
  return missing;
}

// One above the largest key in main, or 1 when the table is empty. It reserves nothing: callers
// read it once per class and count up themselves while they insert.
int nextProfileKey(Connection& own) { return own.scalar(QStringLiteral("SELECT COALESCE(MAX(key), 0) + 1 FROM main")).toInt(); }

void appendProfile(Connection& own, int key, const QString& name, const QString& classKey, const QVariant& area) {
  own.execute(QStringLiteral("INSERT INTO main (key, USE, SECTNAME, SHORTNAME, KEYMATER, SEC_AREA) VALUES (?, ?, ?, ?, ?, ?)"),
              {key, true, name, name, classKey, area});
}

// Runs the work and commits only after it has returned. An exception from the work skips the
// commit and passes to the caller, so the work must do its writes through the same connection.
template <typename Work>
int inTransaction(Connection& own, Work work) {
  platform::db::Transaction transaction(own);
  const int n = work();
  transaction.commit();
  return n;
}

}  // namespace

std::vector<UserProfileClass> listUserProfileClasses(Connection& profiles, Connection& own) {
  std::vector<UserProfileClass> out;
  Recordset master(profiles, QStringLiteral("SELECT TypeName, TypeNameText, TableName, RunName FROM ProfileMasterTable"));
  for (master.moveFirst(); !master.eof(); master.moveNext()) {
    if (!master.text(QStringLiteral("TypeName")).startsWith(QLatin1String("Usr"))) continue;
    UserProfileClass c{master.text(QStringLiteral("RunName")), master.text(QStringLiteral("TypeNameText")),
                       master.text(QStringLiteral("TableName"))};
    // Only the presence of a row matters, so the query selects a constant. The class key is
    // compared without regard to case.
    c.imported = own.scalar(QStringLiteral("SELECT 1 FROM matgost WHERE ulower(\"KEY\") = ulower(?)"), {c.typeNameText}).isValid();
    bool found = false;
    if (c.imported) {
      // An imported class stays in the list even when its host table is gone: nothing is missing
      // then, so it is merely unticked.
      c.ticked = !missingProfiles(profiles, own, c, &found).isEmpty();
    } else {
      // Called for the found flag alone; the names are read again at import.
      sectionNames(profiles, c.tableName, &found);
      c.ticked = true;
      if (!found) continue;  // nothing to import from a table that is not there
    }
    out.push_back(c);
  }
  return out;
}

int importUserProfileClasses(Connection& profiles, Connection& own, const std::vector<UserProfileClass>& classes) {
  return inTransaction(own, [&] {
    int added = 0;
    for (const UserProfileClass& c : classes) {
      if (c.imported) continue;
      QStringList names = sectionNames(profiles, c.tableName);
      std::sort(names.begin(), names.end());
      // INDEX grows in steps of ten: a largest value of 40 gives 50, and an empty table gives 10.
      // It is read inside the loop so that the next class sees the row just inserted for this one.
      const int index = own.scalar(QStringLiteral("SELECT COALESCE(MAX(\"INDEX\"), 0) + 10 FROM matgost")).toInt();
      own.execute(QStringLiteral("INSERT INTO matgost (\"KEY\", FULL_NAME, \"INDEX\", pict) VALUES (?, ?, ?, 'us')"),
                  {c.typeNameText, c.runName, index});
      // Read again for each class, after the rows of the class before it were inserted, so the
      // keys continue without a clash.
      int key = nextProfileKey(own);
      for (const QString& name : names) appendProfile(own, key++, name, c.typeNameText, 0);
      added += int(names.size());
    }
    return added;
  });
}

// Classes not marked as imported are skipped, the reverse of the import. The missing names are
// worked out again here instead of relying on the ticks, so a profile added since the list was
// built is taken too.
int refreshUserProfileClasses(Connection& profiles, Connection& own, const std::vector<UserProfileClass>& classes) {
  return inTransaction(own, [&] {
    int added = 0;
    for (const UserProfileClass& c : classes) {
      if (!c.imported) continue;
      int key = nextProfileKey(own);
      for (const QString& name : missingProfiles(profiles, own, c)) {
        // A refreshed profile gets a null area, whereas the import writes 0, so the two kinds of
        // row differ in SEC_AREA.
        appendProfile(own, key++, name, c.typeNameText, QVariant());
        ++added;
      }
    }
    return added;
  });
}

}  // namespace tarsel
