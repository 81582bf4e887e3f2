// One rule as an export carries it: ids, descriptions and the ten part texts.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace zelmo::exchange {

struct ExportRecord {
  QString jointId;
  QString jointName;
  QString subtypename;  // the category
  QString ownerText;
  QString contents;
  int32_t version = 0;
  // The ten parts in the order of language::kPartNames: P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF.
  std::array<QString, 10> parts;
  int32_t bitmapKey = 0;

  const QString& part(int index) const { return parts[static_cast<size_t>(index)]; }
  // A record without Q is listed as a sub-rule.
  bool isSubRule() const { return parts[1].isEmpty(); }
};

}  // namespace zelmo::exchange
