// Profile designations and profile kind titles.
#include "tarsel/reports/profile_designation.h"

#include <QHash>
#include <QStringList>

namespace tarsel::reports {
namespace {

const QStringList kSquareKinds = {
    "S25577", "S30245", "S36-2287-80", "S8639", "S30245-3",
    "RUS_S8639", "RUS_S25577", "RUS_S30245", "RUS_S30245-3", "RUS_S36-2287-80"};
const QStringList kRectangleKinds = {
    "P25577", "P30245", "P67-2287-80", "P30245-3", "P8645",
    "RUS_P8645", "RUS_P30245-3", "RUS_P25577", "RUS_P30245", "RUS_P67-2287-80"};
const QStringList kExpandedSheetKinds = {"_3626", "_8568"};
const QStringList kPlateKinds = {"_19903", "_F19903"};
const QStringList kTubeKinds = {"R10704-91", "R8732-78"};

// The profile name from its n-th character (1-based), at most 100 characters.
QString from(const QString& profile, int n) { return profile.mid(n - 1, 100); }

QString afterFirstX(const QString& profile) {
  const qsizetype x = profile.indexOf(QLatin1Char('x'));
  return x < 0 ? QString() : profile.mid(x + 1);
}

const QHash<QString, QString>& kindTitles() {
  static const QHash<QString, QString> titles = {
      {"L8509-93", "Уголки стальные горячекатаные@равнополочные по ГОСТ 8509-86"},
      {"L8510-86", "Уголки стальные горячекатаные@неравнополочные по ГОСТ 8510-86"},
      {"I26020Б", "Двутавры стальные горячека-@таные с параллельными гранями@полок типа Б по ГОСТ 26020-83"},
      {"I26020К", "Двутавры стальные горячека-@таные с параллельными гранями@полок типа К по ГОСТ 26020-83"},
      {"I26020Ш", "Двутавры стальные горячека-@таные с параллельными гранями@полок типа Ш по ГОСТ 26020-83"},
      {"I8239-89", "Балки двутавровые@по ГОСТ 8239-89"},
      {"I19425", "Балки двутавровые@для монорельсов@по ГОСТ 19425-74 (24М-36М)@и ТУ 14-2-427-80 (45М)"},
      {"I142205", "Двутавры тонкостенные с узкими параллельными полками по ТУ 14-2-205-7"},
      {"U8240-89", "Швеллеры@по ГОСТ 8240-89"},
      {"U8240-89-1", "Швеллеры с параллельными@гранями полок по ГОСТ 8240-89"},
      {"U8278-83-1", "Швеллеры гнутые равнополочные@по ГОСТ 8278-83 из ст. С239-245"},
      {"U8278-83-2", "Швеллеры гнутые равнополочные@по ГОСТ 8278-83 из ст. С255-275"},
      {"U142204", "Швеллеры тонкостенные@с узкими параллельными полками@по ТУ 14-2-204-76"},
      {"UB5267", "Швеллер (В)@по ГОСТ 5267.1-90"},
      {"_19903", "Прокат листовой горячекатаный@по ГОСТ 19903-74"},
      {"_F19903", "Прокат листовой@для фланцевых соединений@по ГОСТ 19903-74"},
      {"_8568", "Листы стальные@с ромбическим и чечевичным@рифлением по ГОСТ 8568-77"},
      {"_3626", "Листы стальные@просечно-вытяжные@по ГОСТ 8706-58"},
      {"IBAC20-93", "Двутавр нормальный (Б)@по СТО АСЧМ 20-93"},
      {"ISAC20-93", "Двутавр широкополочный@по СТО АСЧМ 20-93"},
      {"IKAC20-93", "Двутавр колонный (К)@по СТО АСЧМ 20-93"},
      {"IPAC40-93", "Двутавр по Р40-93"},
      {"ISPAC20-93", "Специальные двутавры@по СТО АСЧМ 20-93"},
      {"ST142", "Тавры ШТ@по ТУ 14-2-685-86"},
      {"KT142", "Тавры колонные@по ТУ 14-2-685-86"},
      {"R10704-91", "Трубы электросварные@прямошовные по ГОСТ 10704-91"},
      {"R8732-78", "Трубы стальные бесшовные@горячекатаные@по ГОСТ 8732-78"},
      {"P67-2287-80", "Профили гнутые замкнутые@сварные прямоугольные@по ТУ 67-2287-80"},
      {"S36-2287-80", "Профили гнутые замкнутые@сварные квадратные@по ЕН 36-2287-80"},
      {"S25577", "Профили гнутые замкнутые@сварные квадратные@по ГОСТ 25577-83"},
      {"S30245", "Профили гнутые замкнутые@сварные квадратные@по ГОСТ 30245-94"},
      {"S8639", "Трубы стальные квадратные@по ГОСТ 8639-68"},
      {"P25577", "Профили гнутые замкнутые@сварные прямоугольные@по ГОСТ 25577-83"},
      {"P30245", "Профили гнутые замкнутые@сварные прямоугольные@по ГОСТ 30245-94"},
      {"P8645", "Трубы стальньные прямоугольные@по ГОСТ 8645-68"},
      {"Usr ProfNast24045", "Профнастилы по ГОСТ 24045-94"},
  };
  return titles;
}

}  // namespace

QString FormatProfileDesignation(int mode, const QString& profile, const QString& kind) {
  const bool coded = mode == 3 || mode == 4;
  if (kSquareKinds.contains(kind)) return (coded ? "@SG" : "SG") + from(profile, 4);
  if (kRectangleKinds.contains(kind)) return (coded ? "@PG" : "PG") + from(profile, 4);
  if (kExpandedSheetKinds.contains(kind)) return (mode == 4 ? "@" : "") + afterFirstX(profile);
  if (kPlateKinds.contains(kind)) {
    QString t = afterFirstX(profile);
    if (t.size() < 3) t = QString(3 - t.size(), QLatin1Char('0')) + t;
    return (mode == 4 ? "@_x" : "_x") + t;
  }
  if (kTubeKinds.contains(kind)) return (coded ? "@R" : "R") + from(profile, 3);
  return mode == 1 ? QLatin1Char('*') + profile : profile;
}

QString ProfileKindTitle(const QString& kind, const std::function<QString(const QString&)>& catalogueTitle) {
  if (kind.startsWith(QLatin1String("gr#"))) return kind.mid(3);
  if (auto it = kindTitles().constFind(kind); it != kindTitles().constEnd()) return *it;
  const QString title = catalogueTitle ? catalogueTitle(kind) : QString();
  return title.isEmpty() ? QStringLiteral("Спецдеталь") : title;
}

}  // namespace tarsel::reports
