// The profile and material catalogue's rules without a window: where a model row's profile is
// found (class and short name), what a chosen profile makes of the row's profile text, whether
// a profile may replace the row's, the class pictures, and the catalogue's table edits.
#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {
class Connection;
}

namespace tarsel {

// The class and catalogue profile a model row's profile is looked up by.
struct LocatedProfile {
  int result = 0;          // 0 located (or filtered); 1 no class; 3 the class is not in matgost
  QString classKey;
  QString shortName;       // the SHORTNAME to look for
  QString countPrefix;     // the compound profile's count ("2" of "2L50x5"), else empty
  QString rowProfile;      // the row's profile text without the count
};

// Splits the row's profile text for the class (empty class and a "_" profile: plates "_19903").
// Does not look at the tables: result 3 is for the caller.
LocatedProfile splitRowProfile(const QString& classKey, const QString& profile, int componentCount);

// The new profile text of a row for the chosen catalogue profile; plateWidth is the row's width.
QString appliedProfileText(const QString& classKey, const QString& shortName, const QString& plateWidth);

// Plates and profiles are not exchanged: true when both or neither class begins with "_".
bool sameProfileKind(const QString& catalogueClass, const QString& rowClass);

// The picture of a class in the class grid (0 to 10), -1 for none.
int classPictureIndex(const QString& pict, const QString& classKey);

// The grade field of a grade column (0 to 9): CURMATER1 .. CURMATER9, CURMATER0 for the tenth.
QString gradeField(int index);

// Deletes a class imported from the host's user profiles ("us") and its profiles, in one
// transaction. False (nothing deleted) for any other class.
bool deleteUserClass(platform::db::Connection& own, const QString& classKey);

}  // namespace tarsel
