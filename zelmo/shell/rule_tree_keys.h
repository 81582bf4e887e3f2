// The node keys of the rule trees: every click is decoded from the clicked node's key alone.
#pragma once

#include <QString>

namespace zelmo::shell {

struct DecodedNodeKey {
  QString kind;          // "ComRul", "SubRul", "NulRul"; empty: the key names no rule
  QString id;            // the rule's id (the owner's for a dependency node)
  QString part;          // "P" ... "NF" for a part node, else empty
  bool dependency = false;  // a "Depends On" or "Used by" node
  QString relatedName;   // the related rule of a dependency entry
  QString relatedLetter; // its kind letter "C", "S" or "N"
  bool isRuleNode() const { return !kind.isEmpty() && part.isEmpty() && relatedName.isEmpty(); }
};

// "ComRul_id", "ComRulQ_id", "DEPComRul_id", "DEPSComRul_id----name", ... Roots, categories
// and the category branch of a rule decode to an empty kind. The owner's kind of a dependency
// node is read at its fixed place, so ids that contain a kind word are not mistaken.
DecodedNodeKey decodeNodeKey(const QString& key);

}  // namespace zelmo::shell
