// The naming core of auto-marking: one record per mark of the model, the options of the dialog,
// and the names it hands out. Pure functions over the records; the command reads and writes
// the grid around them.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tarsel {

inline constexpr int kMarkNameLength = 15;

struct MarkingRecord {
  QString handle;
  QString kmdName, kmName;      // current names
  QString kmdPrefix, kmPrefix;  // own prefixes by the role of the main part
  QString kmdHost, kmHost;      // the host product's prefixed assembly number
  QString newKmd, newKm;        // the names handed out (empty: none)
  bool assignKmd = false, assignKm = false;
};

enum class MarkingSource { Off, OwnPrefixes, HostNumbers };

struct MarkingOptions {
  bool keep = true;  // current names stay; only marks without a name get one
  int digits = 1;    // 1 to 5 ("К1" .. "К00001"); 0: as many as the count of the prefix needs
  MarkingSource kmd = MarkingSource::OwnPrefixes;
  MarkingSource km = MarkingSource::Off;
  // Each kind's radio choice as it stands, ticked or not: own prefixes ("Префикс ЛУМеталл") or
  // host numbers ("Префикс Kelvian"). The settings keep it (kmdprac, kmprac) so that the dialog
  // opens with it again; a ticked kind's source above says the same.
  bool kmdOwnPrefixesChosen = true, kmOwnPrefixesChosen = true;
};

// The digit count of a "Формат" item ("К1" .. "К00001" give 1 .. 5, "авто" 0).
int digitsOfFormat(const QString& format);

// Modes 1 and 2: the base name, or while a record in [first, last] holds it as its current КМД
// (1) or КМ (2) name, the base name with "_1", "_2", ... Modes 11 and 12: empty when a record in
// the range holds the base name as its current КМД (11) or КМ (12) name, else the base name.
QString MakeUniqueMarkName(int mode, const QString& base, const std::vector<MarkingRecord>& records, int first, int last);

// Hands out the new names of the records that are to be named. No name is handed out twice:
// each one is checked, after cutting to 15 characters, against every kept name of the walk and
// every name handed out before it.
void nameMarks(std::vector<MarkingRecord>& records, const MarkingOptions& options);

}  // namespace tarsel
