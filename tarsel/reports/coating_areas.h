// Coating areas: the surface to be coated per element role and coating over the read model, in
// square metres, shown in a grid that can be saved as a text file.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace platform::db {
class Connection;
}

namespace tarsel {
class Tzs56;
}

namespace tarsel::reports {

inline constexpr const char* kCoatingCaption = "Площадь покрытий по типам элементов (в кв.м)";
inline constexpr const char* kCoatingErrorsCaption = "Ошибки при подсчете площади покрытий";
inline constexpr const char* kCoatingFileName = "Покрытия.txt";
inline constexpr const char* kCoatingTotal = "ИТОГО";
inline constexpr const char* kCoatingGrandTotal = "ОБЩАЯ ПЛОЩАДЬ: ";

// One allm row as the coating areas read it (in grid order, sortt).
struct CoatingRow {
  QString typ, qty, cover, profclass, profile, zsprofname;
  qint64 length = 0, width = 0;
  double thick = 0;
  int compprofqty = 1;
};

// The perimeter of a profile in mm from the profile catalogue: positive, or -1 class not in
// ProfileMasterTable, -2 profile not in its table, -3 no surface column, -4 a column failed.
using LateralSurfaceFn = std::function<int(const QString& profileClass, const QString& hostProfileName)>;

// LateralSurface over the host profile catalogue, remembering each class and profile once.
// The catalogue's lateral surface column ("U", else "U (Lateral surface)") is in square metres
// per metre of length, i.e. the perimeter in metres.
class LateralSurfaceCatalogue {
 public:
  explicit LateralSurfaceCatalogue(platform::db::Connection* profiles) : profiles_(profiles) {}
  int LateralSurface(const QString& profileClass, const QString& hostProfileName);

 private:
  int lookUp(const QString& profileClass, const QString& hostProfileName);
  platform::db::Connection* profiles_;
  QHash<QString, int> known_;  // by class and profile as written
};

struct CoatingAreas {
  QStringList coatings;  // sorted as text
  struct Role {
    QString key;
    std::map<QString, qint64> areaMm2;  // by coating
  };
  std::vector<Role> roles;  // in order of first appearance
  QStringList errors;       // profiles without a surface in the catalogue
};

// Sums the areas over the rows in grid order. Areas are whole mm² in 64 bits.
class CoatingCollector {
 public:
  explicit CoatingCollector(LateralSurfaceFn lateralSurface) : lateralSurface_(std::move(lateralSurface)) {}
  void add(const CoatingRow& row);
  CoatingAreas finish();

 private:
  LateralSurfaceFn lateralSurface_;
  CoatingAreas areas_;
  QHash<QString, size_t> roleIndex_;
  double groupQuantity_ = 1;
};

// The rows of allm in grid order, one at a time; a row without a coating carries only its
// count and coating.
void forEachCoatingRow(platform::db::Connection& own, const std::function<void(const CoatingRow&)>& visit);

// The result list: line 0 an empty cell and the coatings; then per role its name (the
// ModelRole run name, "Тип не задан" for "Нет", the key itself when ModelRole lacks it) and
// its area per coating in m² with two decimals ("0" when none); cells joined by tabs.
QStringList coatingResultList(const CoatingAreas& areas, const std::function<QString(const QString&)>& runNameOfRole);

// The grid of the result list with its sums, as the window shows and saves it.
struct CoatingGrid {
  QStringList coatings;
  std::vector<QStringList> rows;  // role name, then one cell per coating
  std::vector<double> sums;       // per coating, of the cells as shown
  double total = 0;
  QStringList resultList;
  QString totalLine() const;       // "ИТОГО" and the sums, tab-separated
  QString grandTotalLine() const;  // "ОБЩАЯ ПЛОЩАДЬ: " and the total
  // Every line of the result list, the total line and the grand total line.
  QStringList fileLines() const;
};
CoatingGrid coatingGrid(const QStringList& resultList);

// The command (TBcover, MIpokr): confirmErrors shows the profiles without a surface and says
// whether to go on; showAreas shows the result.
void runCoatingAreas(platform::db::Connection& own, Tzs56* zs56, const std::function<bool(const QStringList&)>& confirmErrors,
                     const std::function<void(const CoatingGrid&)>& showAreas);

}  // namespace tarsel::reports
