// Default lines, file access and the reader of the settings file.
#include "tarsel/model/settings_file.h"

#include "common/cp1251.h"
#include "common/hostpath.h"
#include "common/vb.h"

#include <QVariant>

#include <optional>

namespace tarsel {

namespace {

std::optional<int> parseInteger(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  int value = t.startsWith(QLatin1Char('$')) ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok, 10);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// Reads one numeric setting into target; a bad value is reported and leaves the default.
template <typename T, typename Parse>
void readNumber(const SettingsList& list, const char* key, T& target, Parse parse, QStringList& problems) {
  const QString text = settingValue(list, QString::fromLatin1(key));
  if (text.trimmed().isEmpty()) return;
  if (const auto value = parse(text)) {
    target = static_cast<T>(*value);
    return;
  }
  problems << QStringLiteral("%1=%2: не число, используется %3")
                  .arg(QString::fromLatin1(key), text, QVariant(target).toString());
}

bool exactlyOne(const SettingsList& list, const char* key) {
  return settingValue(list, QString::fromLatin1(key)) == QLatin1String("1");
}

bool notZero(const SettingsList& list, const char* key) {
  return settingValue(list, QString::fromLatin1(key)) != QLatin1String("0");
}

}  // namespace

SettingsList defaultSettings(const QString& windowsFolder) {
  return {
      QStringLiteral("precision=2"),
      QStringLiteral("massa=кг"),
      QStringLiteral("prec1=2"),
      QStringLiteral("prec9=1"),
      QStringLiteral("FontSize1=2.8"),
      QStringLiteral("FontSize2=2"),
      QStringLiteral("Font1=") + common::hostpath::join(windowsFolder, QStringLiteral("fonts\\arial.ttf")),
      QStringLiteral("useMProle=1"),
      QStringLiteral("addmweld=1"),
      QStringLiteral("weldproc=1"),
      QStringLiteral("flat=-"),
      QStringLiteral("[ini2]"),
      QStringLiteral("prt=1"),
      QStringLiteral("plt=1"),
      QStringLiteral("autokmd=1"),
      QStringLiteral("autokm=0"),
      QStringLiteral("kmdprac=1"),
      QStringLiteral("kmprac=1"),
      QStringLiteral("hcolor=16251858"),
      QStringLiteral("hcolordef=$00ddFFFF"),
      QStringLiteral("highlight=1"),
      QStringLiteral("mp1st=0"),
      QStringLiteral("beams1st=0"),
      QStringLiteral("sortlength=0"),
      QStringLiteral("sortkmname=1"),
  };
}

QString settingValue(const SettingsList& list, const QString& name) {
  const QString prefix = name + QLatin1Char('=');
  for (const QString& line : list)
    if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size());
  return {};
}

void setSettingValue(SettingsList& list, const QString& name, const QString& value) {
  const QString prefix = name + QLatin1Char('=');
  for (QString& line : list)
    if (line.startsWith(prefix, Qt::CaseInsensitive)) {
      line = line.left(prefix.size()) + value;
      return;
    }
  list << prefix + value;
}

SettingsList loadSettingsFile(const std::filesystem::path& file) {
  return common::cp1251::readLines(file);
}

void saveSettingsFile(const std::filesystem::path& file, const SettingsList& list) {
  common::cp1251::writeLines(file, list);
}

SettingsReadResult readSettingValues(const SettingsList& list) {
  SettingsReadResult result;
  SettingsValues& v = result.values;
  QStringList& problems = result.problems;
  readNumber(list, "prec1", v.prec1, parseInteger, problems);
  readNumber(list, "prec9", v.prec9, parseInteger, problems);
  readNumber(list, "FontSize1", v.fontSize1, common::vb::parseNumber, problems);
  readNumber(list, "FontSize2", v.fontSize2, common::vb::parseNumber, problems);
  v.massUnit = settingValue(list, QStringLiteral("massa")).left(5);
  v.useMainPartRole = exactlyOne(list, "useMProle");
  v.sortByName = exactlyOne(list, "sortname");
  v.sortByKmMark = exactlyOne(list, "sortkmname");
  readNumber(list, "addmweld", v.addMWeld, parseInteger, problems);
  readNumber(list, "weldproc", v.weldProc, common::vb::parseNumber, problems);
  v.platePrefix = settingValue(list, QStringLiteral("flat")).left(5);
  v.autoKmd = notZero(list, "autokmd");
  v.autoKm = notZero(list, "autokm");
  v.kmdPrac = notZero(list, "kmdprac");
  v.kmPrac = notZero(list, "kmprac");
  readNumber(list, "hcolor", v.highlightColour, parseInteger, problems);
  v.highlightMarks = exactlyOne(list, "highlight");
  v.prt = settingValue(list, QStringLiteral("prt"));
  v.plt = settingValue(list, QStringLiteral("plt"));
  return result;
}

}  // namespace tarsel
