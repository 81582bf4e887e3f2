// "setprop <handles> <property> <value>": writes one property into the host objects named by
// handles joined with ":". Values come as quoted inputs ("..." with \" and \\ escapes, read by
// the command line), so blanks, quotes and parentheses in a value stay inside it; a bare word is
// accepted as well. Properties and their values:
//   "annot" "note" "role" "markakm" "list_numb" "cover" "eskiz" "grkonstr": one text;
//   "mnq": a list of three texts ("M" "N" "Q");
//   "profmat": profile, material and sketch kind. The profile is "[<class>#@§@#<profile>]"
//   (a catalogue choice: the host section is looked up in its profile catalogue; for plates
//   the profile "_<width>x<thickness>" sets the plate's sizes), "[***]" (keep the profile),
//   "[<name>]" (a special part's name), or a bare name followed by "stair" for a stair.
// Unknown handles are reported and skipped; an unknown property cancels the command.
#pragma once

#include "cadhost/command_line.h"

#include <QString>

namespace tarsel::addon {

// The host class and section name for a catalogue profile of a class, from the host profile
// catalogue: the key "I26020-83" stands for every class of that standard ("I26020Б", "I26020Ш",
// ...) and resolves to the one holding the profile. The class and profile themselves when the
// catalogue has no such row.
struct HostSection {
  QString profileClass;
  QString section;
};
using SectionLookup = std::function<HostSection(const QString& profileClass, const QString& profile)>;

void runSetProperty(cadhost::CommandRun& run, const SectionLookup& lookup);

// Looks sections up in a host profile database file (ProfileMasterTable and its tables).
SectionLookup profileCatalogueLookup(const QString& profileDatabase);

}  // namespace tarsel::addon
