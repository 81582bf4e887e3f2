// generate-frame-model: writes the sample frame model as a DXF drawing, its marking sheet, and
// the sketch blocks of the elements list ("<kind>.dwg", DXF content, as the host names them).
//   generate-frame-model <model.dxf> [frames] [--sheet <sheet.dxf>] [--blocks <folder>]
// The sample installation's model is the default (6 frames); about 1460 frames give a model of
// 100,000 objects for benchmarks.
#include "cadhost/sample_model/frame_model.h"
#include "cadhost/sample_model/sketch_blocks.h"
#include "platform/cad/dxf.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  cadhost::samples::FrameModelOptions options;
  QString model, sheet, blocks;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == "--sheet" && i + 1 < argc) sheet = QString::fromLocal8Bit(argv[++i]);
    else if (a == "--blocks" && i + 1 < argc) blocks = QString::fromLocal8Bit(argv[++i]);
    else if (model.isEmpty()) model = a;
    else options.frames = std::max(2, a.toInt());
  }
  if (model.isEmpty()) {
    std::fprintf(stderr, "usage: %s <model.dxf> [frames] [--sheet <sheet.dxf>] [--blocks <folder>]\n", argv[0]);
    return 2;
  }
  try {
    const auto drawing = cadhost::samples::buildFrameModel(options);
    platform::cad::writeDxfFile(*drawing, model);
    std::printf("%zu objects\n", drawing->entities().size());
    if (!sheet.isEmpty()) platform::cad::writeDxfFile(*cadhost::samples::buildMarkingSheet(*drawing), sheet);
    for (const QString& kind : blocks.isEmpty() ? QStringList() : cadhost::samples::sketchKinds())
      platform::cad::writeDxfFile(*cadhost::samples::buildSketchBlock(kind), blocks + "/" + kind + ".dwg");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
