// One rod's exchange-file line: every pointer the library returns is checked before use.
#include "transfer/frendel/rod_line.h"

#include "transfer/kora/kora_api.h"

#include <QString>

#include <stdexcept>

namespace transfer {

namespace {

[[noreturn]] void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

}  // namespace

ExchangeLine rodLine(const kora::CKoraAPI& kora, int element, int lineNumber) {
  const kora::KORA_SECTION* section = kora.GetRigidElemRod(element);
  if (!section) fail(QStringLiteral("Стержень %1: библиотека не дала его сечение").arg(element));
  ExchangeLine line;
  line.number = lineNumber;
  line.firstName = QByteArray(section->name);
  line.secondName = QByteArray(section->material);
  line.firstInteger = section->type;

  const int nodeCount = kora.GetElemQuantityNode(element);
  const int* nodes = kora.GetElemNode(element);
  if (!nodes || nodeCount < 2) return line;
  const kora::CK* first = kora.GetCoord(nodes[0]);
  const kora::CK* second = kora.GetCoord(nodes[1]);
  if (!first || !second) fail(QStringLiteral("Стержень %1: нет координат его узлов").arg(element));

  char cornerName[kora::kCornerNameSize] = {};
  int cornerKind = -1;
  double cornerValues[2] = {0.0, 0.0};
  kora.GetCorner(element, cornerName, &cornerKind, cornerValues);

  RodPlacement& p = line.placement.emplace();
  p.firstNode = {first->x, first->y, first->z};
  p.secondNode = {second->x, second->y, second->z};
  p.cornerKind = cornerKind;
  p.cornerValue = cornerValues[0];
  p.secondInteger = section->rigidKind;
  std::copy(std::begin(section->rigid), std::end(section->rigid), p.numbers.begin());
  return line;
}

}  // namespace transfer
