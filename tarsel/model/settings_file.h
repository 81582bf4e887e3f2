// The settings file "spec.ini": its default lines, reading and writing it (Windows-1251,
// CR LF), and turning its lines into the values the program uses.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace tarsel {

// The settings as name=value lines, "[ini2]" included as an ordinary line; values are looked
// up by name over the whole list, ignoring case.
using SettingsList = QStringList;

inline constexpr const char* kSettingsFileName = "spec.ini";

// The lines written when "spec.ini" is missing, in their order. Font1 is the Windows folder's
// "\fonts\arial.ttf".
SettingsList defaultSettings(const QString& windowsFolder);

// The value of the first line "name=..." (name compared ignoring case); empty when missing.
QString settingValue(const SettingsList& list, const QString& name);
// Replaces the value of the name's line, or appends "name=value".
void setSettingValue(SettingsList& list, const QString& name, const QString& value);

// Reads the file's lines (CR LF or LF). Throws common::FileReadError naming the file.
SettingsList loadSettingsFile(const std::filesystem::path& file);
// Writes the lines with CR LF in Windows-1251, replacing the file atomically.
void saveSettingsFile(const std::filesystem::path& file, const SettingsList& list);

// The values of the settings as the program uses them.
struct SettingsValues {
  int prec1 = 2;                     // decimals of single masses
  int prec9 = 1;                     // decimals of total masses
  double fontSize1 = 2.8;            // text height of table headers
  double fontSize2 = 2.0;            // text height of table contents
  QString massUnit = QStringLiteral("кг");
  bool useMainPartRole = true;       // useMProle
  bool sortByName = false;           // sortname
  bool sortByKmMark = true;          // sortkmname
  int addMWeld = 1;                  // add the weld mass to shipping elements
  double weldProc = 1.0;             // weld mass in percent of the element mass
  QString platePrefix = QStringLiteral("-");  // flat
  bool autoKmd = true;
  bool autoKm = false;
  bool kmdPrac = true;
  bool kmPrac = true;
  int highlightColour = 16251858;    // hcolor, a Windows colour value 0x00BBGGRR
  bool highlightMarks = true;        // highlight
  QString prt = QStringLiteral("1");  // handed to the add-on through table config
  QString plt = QStringLiteral("1");
};

struct SettingsReadResult {
  SettingsValues values;
  // One line per value that is not a number where a number belongs: the key, the value and
  // the default used instead.
  QStringList problems;
};

// Applies the lines over the previous values. A number that does not read (with "." as the
// decimal separator) keeps the default of its key and is reported; an empty one keeps the
// default quietly. Flags useMProle, sortname, sortkmname and highlight are on only for "1";
// autokmd, autokm, kmdprac and kmprac are on for anything but "0".
SettingsReadResult readSettingValues(const SettingsList& list);

}  // namespace tarsel
