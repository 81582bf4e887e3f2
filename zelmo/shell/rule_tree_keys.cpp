// Decoding rule-tree node keys.
#include "zelmo/shell/rule_tree_keys.h"

#include <QStringList>

namespace zelmo::shell {

namespace {
QString kindAt(const QString& key, qsizetype position) {
  const QString word = key.mid(position, 6);
  for (const char* kind : {"ComRul", "SubRul", "NulRul"})
    if (word == QLatin1String(kind)) return word;
  return {};
}
}  // namespace

DecodedNodeKey decodeNodeKey(const QString& key) {
  DecodedNodeKey d;
  const QString head = key.left(3);
  const qsizetype underscore = key.indexOf(u'_');
  if (underscore < 0) return d;
  if (head == u"Com" || head == u"Nul" || head == u"Sub") {
    d.kind = kindAt(key, 0);
    if (d.kind.isEmpty()) return d;
    d.id = key.mid(underscore + 1);
    d.part = key.mid(6, underscore - 6);
    return d;
  }
  if (head != u"DEP" && head != u"USE") return d;
  d.dependency = true;
  const QString rest = key.mid(underscore + 1);
  const qsizetype split = rest.indexOf(QStringLiteral("----"));
  if (split < 0) {
    d.kind = kindAt(key, 3);
    d.id = rest;
  } else {
    d.kind = kindAt(key, 4);
    d.relatedLetter = key.mid(3, 1);
    d.id = rest.left(split);
    d.relatedName = rest.mid(split + 4);
  }
  if (d.kind.isEmpty()) d = {};
  return d;
}

}  // namespace zelmo::shell
