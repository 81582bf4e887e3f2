// Building the debug listing.
#include "zelmo/debugger/listing.h"

#include "zelmo/language/token_rows.h"

namespace zelmo::debugger {

namespace {

// Flattens a rule and the sub rules it calls into one list of rows. build looks a rule up, writes
// its markers and hands its texts to listPart or tokenRows; a call token found there leads through
// subRuleCall back into build, so the rows of the called rule land right behind the call. All of
// this appends to the shared rows, and some steps rely on its last element being the row just
// written. depth_ and expanding_ grow and shrink with the recursion, so build must leave both as
// it found them.
class ListingBuilder {
 public:
  ListingBuilder(RuleSource& rules, DebugUi& ui, const ListingOptions& options)
      : rules_(rules), ui_(ui), options_(options) {}

  void build(const QString& id, bool top, const QString& part) {
    const std::optional<RuleText> rule = rules_.findRule(id);
    if (!rule) {
      ui_.error(mt(3) + ' ' + id + ' ' + mt(63));
      return;
    }
    // One rule takes two levels: with tab 4 the outermost rule markers get 0 blanks, part markers
    // 4 and tokens 8, and a rule called from there starts at 8.
    depth_ += 2;
    expanding_.append(id);
    const QString kind = rule->complete ? QStringLiteral("Com") : QStringLiteral("Sub");
    marker(depth_ - 2, "**** Start " + kind + " Rule ** " + id + " **");
    if (rule->complete) {
      if (top) listPart(rule->q, "Q", false);
      const QString chosen = part == u"TPQ" || part == u"TPG" || part == u"TPS" ? part : QStringLiteral("P");
      const QString& text = chosen == u"TPQ" ? rule->tpq : chosen == u"TPG" ? rule->tpg : chosen == u"TPS" ? rule->tps
                                                                                                          : rule->p;
      listPart(text, chosen, true);
      // The empty part makes the nested call choose P, so it does not recurse again. It goes past
      // the check in subRuleCall, which would refuse the id because it is in expanding_ already.
      if (part == u"TPG") build(id, false, {});
    } else {
      tokenRows(language::formating::splitPart(rule->p, "P", true), true);
    }
    marker(depth_ - 2, "**** End " + kind + " Rule ** " + id + " **");
    expanding_.removeLast();
    depth_ -= 2;
  }

  QList<ListingRow> rows;

 private:
  QString mt(int n) const { return options_.messageText(n); }
  QString indent(int units) const { return QString(std::max(0, units * options_.tab), u' '); }
  void marker(int units, const QString& text) { rows.append({indent(units) + text, {}, {}}); }

  void listPart(const QString& text, const QString& part, bool expandCalls) {
    const language::TokenRows split = language::formating::splitPart(text, part, true);
    if (split.size() == 1 && split[0].size() == 1 && split[0][0].isEmpty()) return;  // no token
    marker(depth_ - 1, "** Start " + part + " part **");
    tokenRows(split, expandCalls);
    marker(depth_ - 1, "** End " + part + " part **");
  }

  void tokenRows(const language::TokenRows& split, bool expandCalls) {
    for (const language::TokenRow& row : split)
      for (const QString& token : row) {
        // Read before the append: afterwards the last row would be the call itself and not the row
        // in front of it, which names the sub rule.
        const QString previous = rows.isEmpty() ? QString() : rows.last().text.trimmed();
        rows.append({indent(depth_) + token, options_.tokenValid(token) ? "OK" : "Error", {}});
        if (expandCalls && token.trimmed().toUpper() == u"FMRVSUB1") subRuleCall(previous);
      }
  }

  void subRuleCall(const QString& previous) {
    // A row "sABC" names rule ABC; a row without the small "s" in front gives no name, and the
    // call row then gets "Error".
    QString name = previous.startsWith(u's') ? previous.mid(1) : QString();
    if (!name.isEmpty() && !rules_.isRuleAvailable(name)) name.clear();
    if (name.isEmpty()) {
      rows.last().status = "Error";
      return;
    }
    if (expanding_.contains(name)) {
      // Nothing was appended since the call, so the last row is still the call row.
      rows.last().status = "Error";
      if (!cycleReported_) ui_.error(mt(3) + ' ' + name + ' ' + "calls itself: the call is not expanded again !");
      cycleReported_ = true;
      return;
    }
    build(name, false, {});
  }

  RuleSource& rules_;
  DebugUi& ui_;
  const ListingOptions& options_;
  int depth_ = 0;
  QStringList expanding_;
  bool cycleReported_ = false;
};

}  // namespace

QList<ListingRow> buildListing(const QString& id, const QString& part, RuleSource& rules, DebugUi& ui,
                               const ListingOptions& options) {
  ListingBuilder builder(rules, ui, options);
  builder.build(id, true, part);
  return std::move(builder.rows);
}

}  // namespace zelmo::debugger
