// One rule as the rule database stores it: its ten parts, version, picture key, author text
// and descriptions, read for a rule window.
#pragma once

#include "zelmo/language/host_databases.h"

#include <QString>

#include <array>
#include <optional>

namespace zelmo::rulebase {

struct StoredRule {
  QString jointId;  // as stored
  QString subtypename;
  std::array<QString, 10> parts;  // P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF; Null as empty
  QString version;                 // trimmed text; empty when Null
  QString bitmapKey;
  QString ownerText;
  bool ownerGiven = false;
  QString jointName;
  QString contents;
  QString jointName2nd;
};

// The first RulesNew row whose id equals the id ignoring case, with the description of its
// Rules2nd row; nullopt when there is none. DbError when the database cannot be read.
std::optional<StoredRule> readStoredRule(const ConnectionStringLookup& connectionString, const QString& id);

}  // namespace zelmo::rulebase
