// Reading one rule's row of RulesNew and its description in Rules2nd.
#include "zelmo/rulebase/stored_rule.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"

namespace zelmo::rulebase {

std::optional<StoredRule> readStoredRule(const ConnectionStringLookup& connectionString, const QString& id) {
  using platform::db::Connection;
  using platform::db::Reader;
  Connection connection(connectionString(db_names::kRules));
  Reader row(connection,
             "select JointID,Subtypename,JointName,P,Q,D,A,T,TPQ,TPG,TPS,Convert,NF,OwnerText,Contents,"
             "BitmapKey,Version from RulesNew where ulower(JointID) = ulower(?) limit 1",
             {id});
  if (!row.next()) return std::nullopt;
  StoredRule rule;
  rule.jointId = row.text(0);
  rule.subtypename = row.text(1);
  rule.jointName = row.text(2);
  for (int part = 0; part < 10; ++part) rule.parts[part] = row.text(3 + part);
  rule.ownerGiven = !row.isNull(13);
  rule.ownerText = row.text(13);
  rule.contents = row.text(14);
  rule.bitmapKey = row.text(15).trimmed();
  rule.version = row.text(16).trimmed();
  Reader second(connection, "select JointName from Rules2nd where ulower(JointID) = ulower(?) limit 1", {id});
  if (second.next()) rule.jointName2nd = second.text(0);
  return rule;
}

}  // namespace zelmo::rulebase
