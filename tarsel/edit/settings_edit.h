// What the general settings dialog and the column sizes dialog work on, without their windows:
// the edited copy of the settings with its number checks, the widths in "soe", and the font list.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "tarsel/model/settings_file.h"

namespace tarsel {

// The eleven column widths of the shipping-elements specification.
inline constexpr int kSoeFieldCount = 11;
QStringList defaultSoeFields();  // 15, 10, 7.5, 7.5, 35, 20, 15, 15, 12, 18, 30
// Always eleven texts: an empty or missing field takes its default, fields after the eleventh
// are dropped.
QStringList splitSoe(const QString& soe);
QString joinSoe(const QStringList& fields);

// A typed number with "." as the decimal separator; a "," is taken as a decimal comma. Nothing
// when the text is no number (an empty text is none either).
std::optional<QString> typedNumber(const QString& text);

// One entry of the font box: the name shown and the path written as Font1.
struct FontEntry {
  QString name;
  QString path;
};
// The Windows *.ttf fonts, then AutoCAD's *.shx fonts, then "wwcade.shx", "Gost2304.shx" and
// "GOST2304A.ttf" when not among them (ignoring case). Folders use the host's "\" notation.
std::vector<FontEntry> fontEntries(const QString& windowsFolder, const QStringList& windowsFonts,
                                   const QString& acadFolder, const QStringList& acadFonts);
// The entry whose path is Font1 (ignoring case), else the first.
int chosenFont(const std::vector<FontEntry>& fonts, const QString& font1);

// The dialog's copy of the settings: every control writes its key at once; the numbers are
// checked where they are typed and before the copy is applied or saved.
class SettingsEdit {
 public:
  explicit SettingsEdit(SettingsList current) : copy_(std::move(current)) {}
  const SettingsList& copy() const { return copy_; }
  QString value(const QString& key) const { return settingValue(copy_, key); }
  bool flag(const QString& key) const { return value(key) == QLatin1String("1"); }
  void set(const QString& key, const QString& value) { setSettingValue(copy_, key, value); }
  void setFlag(const QString& key, bool on) { set(key, on ? QStringLiteral("1") : QStringLiteral("0")); }
  // Sets a number typed by the user (normalised to "."); false and the copy unchanged when it is
  // no number.
  bool setNumber(const QString& key, const QString& typed);
  // The message for the first key of the copy that holds no number where one belongs; empty
  // when every number reads.
  QString firstBadNumber() const;

 private:
  SettingsList copy_;
};

// The message for a typed text that is no number, naming the box by its label.
QString notANumberMessage(const QString& label, const QString& typed);

// The largest text height and specification column width the statements are drawn with, in mm:
// larger ones do not fit on a sheet.
inline constexpr int kLargestFontSize = 100;
inline constexpr int kLargestColumnWidth = 1000;
// Why a typed number is refused, naming the box by its label: no number, or for a size (a
// largestSize above 0) one that cannot be drawn, not above 0 or above largestSize mm; empty when
// it is taken.
QString numberRefusal(const QString& label, const QString& typed, int largestSize = 0);

}  // namespace tarsel
