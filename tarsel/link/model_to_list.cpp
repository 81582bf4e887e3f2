// Walking all_1 and allm from a selected object to its grid row.
#include "tarsel/link/model_to_list.h"

namespace tarsel {
namespace {

bool sameText(const QString& a, const QString& b) { return platform::db::foldCase(a) == platform::db::foldCase(b); }

}  // namespace

SelectedRow LocateObjectRow(const QString& handle, platform::db::Connection& own) {
  platform::db::Recordset all1(own, "SELECT sph, mph, prefmpn, prefspn, refrx, refry, refrz FROM all_1 ORDER BY key");
  if (!all1.locate("sph", handle)) return {0, "Нет выделенных объектов Kelvian Steel"};
  const QString mark = all1.text("prefmpn"), part = all1.text("prefspn");
  const qint64 x = all1.value("refrx").toLongLong(), y = all1.value("refry").toLongLong(), z = all1.value("refrz").toLongLong();

  platform::db::Recordset allm(own, "SELECT sortt, mprefix_mpn, HANDLER FROM allm ORDER BY sortt");
  if (!allm.locate("mprefix_mpn", mark)) return {0, "Строка модели для объекта " + handle + " не найдена"};
  const int markRow = allm.position();
  // The same part in the assembly that stands for the mark.
  if (!all1.locate("mph", allm.text("HANDLER"))) return {0, "Строка модели для объекта " + handle + " не найдена"};
  QString target;
  for (; !all1.eof(); all1.moveNext()) {
    if (sameText(all1.text("prefspn"), part) && all1.value("refrx").toLongLong() == x && all1.value("refry").toLongLong() == y &&
        all1.value("refrz").toLongLong() == z) {
      target = all1.text("sph");
      break;
    }
  }
  if (target.isEmpty()) return {0, "Строка модели для объекта " + handle + " не найдена"};
  for (allm.setPosition(markRow); !allm.eof(); allm.moveNext())
    if (sameText(allm.text("HANDLER"), target)) return {allm.value("sortt").toInt(), {}};
  return {0, "Строка модели для объекта " + handle + " не найдена"};
}

SelectedRow LocateSelectedObject(const AcadApplication& app, platform::db::Connection& own) {
  const auto selection = app.activeDocument().pickfirstSelectionSet();
  if (selection.count() == 0) return {0, "Нет выделенных объектов"};
  return LocateObjectRow(selection.item(0).handle(), own);
}

}  // namespace tarsel
