// Reading the analysis-model exchange file into a drawing.
#include "cadhost/kora_read.h"

#include "cadhost/steel_object.h"
#include "common/cp1251.h"
#include "platform/registry/registry.h"
#include "transfer/core/exchange_location.h"

#include <cmath>

namespace cadhost {

namespace {

// The layer of the host product's members, as in its model drawings.
constexpr const char* kMemberLayer = "KS_Members";

Point pointOf(const std::array<double, 3>& xyz) { return {xyz[0], xyz[1], xyz[2]}; }

}  // namespace

int addRods(Drawing& drawing, const std::vector<transfer::ExchangeLine>& lines) {
  int added = 0;
  for (const auto& line : lines) {
    if (!line.placement) continue;
    if (!added) drawing.requireLayer(kMemberLayer);
    const auto& p = *line.placement;
    platform::cad::Entity axis;
    axis.kind = platform::cad::EntityKind::Line;
    axis.layer = kMemberLayer;
    axis.paperSpace = false;
    axis.points = {pointOf(p.firstNode), pointOf(p.secondNode)};
    SteelObject beam;
    beam.kind = "beam";
    beam.profile = common::cp1251::decode(line.firstName);
    beam.mater = common::cp1251::decode(line.secondName);
    beam.axisLength = std::hypot(p.secondNode[0] - p.firstNode[0], p.secondNode[1] - p.firstNode[1],
                                 p.secondNode[2] - p.firstNode[2]);
    beam.length = std::round(beam.axisLength);  // cut lengths are whole millimetres
    if (p.cornerKind != -1) beam.rotation = p.cornerValue;
    platform::cad::Entity& entity = drawing.add(std::move(axis));
    beam.handle = entity.handle;
    writeSteel(beam, entity);
    ++added;
  }
  if (added) drawing.modified = true;
  return added;
}

void installKoraRead(CommandLine& line) {
  line.define("kora11", [](CommandRun& run) {
    QString error;
    const auto path = transfer::exchangeFilePath(platform::registry::Registry::fromEnvironment(), kHostTarget, &error);
    if (!path) throw CommandError("kora11: " + error);
    const auto lines = transfer::readExchangeFile(*path, &error);
    if (!lines) throw CommandError("kora11: " + error);
    const int added = addRods(run.drawing(), *lines);
    const int skipped = int(lines->size()) - added;
    QString report = QString("kora11: %1 rod(s) added from %2").arg(added).arg(*path);
    if (skipped) report += QString("; %1 without nodes left out").arg(skipped);
    run.echo(report + '.');
  });
}

}  // namespace cadhost
