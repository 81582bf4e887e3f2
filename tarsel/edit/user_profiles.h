// The host product's user profile classes ("Usr..." rows of ProfileMasterTable) and their import
// into the catalogue's own tables matgost and main.
#pragma once

#include <QString>

#include <vector>

namespace platform::db {
class Connection;
}

namespace tarsel {

struct UserProfileClass {
  QString runName;       // shown to the user
  QString typeNameText;  // the class key in matgost
  QString tableName;     // the host's profile table
  bool imported = false; // matgost holds the class already
  bool ticked = false;   // new classes: always; imported ones: when the host has profiles the catalogue lacks
};

// Every user class of the host profile database, in table order. A profile table that is not in
// the database leaves an imported class unticked and a new one out of the list.
std::vector<UserProfileClass> listUserProfileClasses(platform::db::Connection& profiles, platform::db::Connection& own);

// Appends the classes (new ones) to matgost, after the largest INDEX, with all their profiles;
// returns the number of profiles added. One transaction.
int importUserProfileClasses(platform::db::Connection& profiles, platform::db::Connection& own,
                             const std::vector<UserProfileClass>& classes);

// Adds the profiles of imported classes that the catalogue lacks; returns how many. One
// transaction.
int refreshUserProfileClasses(platform::db::Connection& profiles, platform::db::Connection& own,
                              const std::vector<UserProfileClass>& classes);

}  // namespace tarsel
