// The statement of shipping elements: the elements of allm and their counts and masses.
#include "tarsel/reports/shipping_statement.h"

#include "common/vb.h"
#include "platform/db/reader.h"
#include "tarsel/reports/mark_labels.h"
#include "tarsel/reports/shipping_spec.h"
#include "tarsel/reports/text_order.h"
#include "tarsel/reports/tsm_report.h"

#include <algorithm>

namespace tarsel::reports {

// Turns the elements of allm into the rows and total of the shipping statement.
// readShippingElements loads them in mark order, and buildShippingStatement multiplies a count by
// a unit mass and sums the products. The unit mass is raised by the weld percentage when an
// element has more than one part and addMWeld is 1.
double elementMass(const ShippingElementRow& row, const ShippingStatementSettings& s) {
  return row.parts > 1 && s.addMWeld == 1 ? row.mass * (1 + s.weldPercent / 100) : row.mass;
}

ShippingStatement buildShippingStatement(const std::vector<ShippingElementRow>& elements,
                                         const std::optional<QStringList>& labels, const ShippingStatementSettings& s) {
  ShippingStatement statement;
  for (const ShippingElementRow& e : elements) {
    QString count = e.qty;
    if (labels) {
      // With labels given, their count replaces qty, and a mark with no label drops out of both
      // the rows and the total.
      const int n = LabelCount(*labels, e.mark);
      if (n == 0) continue;
      count = QString::number(n);
    }
    const double unit = elementMass(e, s);
    const double all = common::vb::val(count) * unit;
    // The total adds unrounded masses, so it can differ from the sum of the printed rows: with
    // prec9 at 0, three rows of 0.4 add up to 1.2.
    statement.total += all;
    statement.rows.push_back({e.mark, e.role, count, common::vb::formatFixed(unit, s.prec1), common::vb::formatFixed(all, s.prec9),
                              e.sheet, cutNote(e.note, 11)});
  }
  return statement;
}

std::vector<ShippingElementRow> readShippingElements(platform::db::Connection& own, const CategoryTable& categories) {
  platform::db::Reader r(own, QStringLiteral("SELECT mname, typ, qty, MWEIGHT, qtyparts, LIST_NUMB, NOTE FROM allm "
                                             "WHERE trim(ismp) = '1' ORDER BY sortt, rowid"));
  std::vector<ShippingElementRow> rows;
  while (r.next())
    rows.push_back({r.text(0), categories.roleOfKey(r.text(1)), r.text(2), r.text(5), r.text(6), r.real(3), int(r.integer(4))});
  const QCollator collator = textCollator();
  // A stable sort keeps elements with equal marks in the query's sortt, rowid order.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const ShippingElementRow& a, const ShippingElementRow& b) { return collator.compare(a.mark, b.mark) < 0; });
  return rows;
}

}  // namespace tarsel::reports
