// The records of the in-memory rule base: rules, categories, the kind lists and authors.
#pragma once

#include "zelmo/language/token_rows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace zelmo::rulebase {

// Presence of the ten parts, in the order of language::kPartNames (P, Q, D, A, T, TPQ, TPG,
// TPS, Convert, NF). A part is present when its column is neither Null nor blank.
enum Part : int { P = 0, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, PartCount };
using PartFlags = std::array<bool, PartCount>;

// The three kinds a rule's parts give it.
enum class RuleKind { Complete, Sub, Empty };
RuleKind kindOf(const PartFlags& has);
// "Com", "Sub", "Nul": the kind words; "ComRul", "SubRul", "NulRul": the tree key prefixes;
// "C", "S", "N": the kind letters.
QString kindWord(RuleKind kind);
QString kindPrefix(RuleKind kind);
QString kindLetter(RuleKind kind);

struct RuleRecord {
  QString jointId;
  QString subtypename;  // "None" for an unknown category, "Untitled" for a RulesNew-only rule
  PartFlags has{};
  QString pText;        // part P trimmed of blanks
  QStringList usedBy;   // callers: direct after a load, transitive once expanded
  bool usedByExpanded = false;
  QStringList dependsOn;  // called sub rules: direct after a load, transitive once expanded
  bool dependsOnExpanded = false;
  QString jointName;     // short description (RulesNew), trimmed
  QString contents;      // long description, trimmed
  QString jointName2nd;  // description of Rules2nd
  int32_t version = 0;
  QString ownerText;     // author text as stored
  int32_t bitmapKey = 0;
};

// An entry of the complete-rule or empty-rule list: a copy taken by the classification.
struct CompleteRuleRecord {
  QString jointId;
  QString subtypename;
  PartFlags has{};
  QString pText;
  QStringList usedBy;
  QStringList dependsOn;
  int32_t version = 0;
  QString ownerText;
  int32_t bitmapKey = 0;
};

// An entry of the sub-rule list.
struct SubRuleRecord {
  QString jointId;
  QString subtypename;
  bool hasP = false;
  QString pText;
  QStringList usedBy;
  QStringList dependsOn;
  int32_t version = 0;
  QString ownerText;
};

struct CategoryRecord {
  QString subtypename;
  language::TokenRows qSignature;  // no rows until the first Q part of the category is merged
  QString status;                  // "", "OK" or "ERROR"
  QStringList rules;               // rule ids of the category
};

struct AuthorRecord {
  QString companyName;  // author key
  QString companyText;  // author text that rules carry as OwnerText
};

// Category names the rule base keeps beside the stored ones.
inline const QString kCategoryNone = QStringLiteral("None");
inline const QString kCategoryUntitled = QStringLiteral("Untitled");

}  // namespace zelmo::rulebase
