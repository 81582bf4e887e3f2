// Filling the in-memory rule base from the rule, base and settings databases, and the
// direct dependency graph of sub-rule calls.
#pragma once

#include "zelmo/language/host_databases.h"
#include "zelmo/rulebase/rule_base.h"

#include <functional>

namespace zelmo::rulebase {

// Told before each item of a long step: its 1-based position and the number of items.
using LoadProgress = std::function<void(int position, int count)>;

// The sub rules a P text calls (a string token naming the rule, then "fMRVSUB1"), in order of
// appearance, each once ignoring case. Line breaks become blanks and the text is cut at every
// single blank, so a call broken by a line break is no call.
QStringList findCalledSubRules(const QString& pText);

// Runs the load steps into one RuleBase. The steps must run in declaration order; each opens
// its own connection and throws platform::db::DbError when its database cannot be read.
// Callers that must not lose a good rule base load into a fresh one and swap on success.
class RuleBaseLoader {
 public:
  RuleBaseLoader(ConnectionStringLookup connectionString, RuleBase& target);

  void loadAuthors();     // AuthorList and DefaultOwner
  void loadCategories();  // CategoryTable: the stored ones, then "None" and "Untitled"
  void loadRuleIndex();   // RuleTable from Rules2nd, filed under the categories
  void loadRuleParts(const LoadProgress& progress = {});
  void resolveDependsOn(const LoadProgress& progress = {});
  void buildUsedBy(const LoadProgress& progress = {});
  void classifyRules() { base_.classifyRules(); }

  // Every step above in order (the start-up runs them one by one to show each step).
  void loadAll(const LoadProgress& progress = {});

 private:
  ConnectionStringLookup connectionString_;
  RuleBase& base_;
};

}  // namespace zelmo::rulebase
