// generate-frame-model: writes the sample frame model as a DXF drawing, and its marking sheet.
//   generate-frame-model <model.dxf> [frames] [--sheet <sheet.dxf>]
// The sample installation's model is the default (6 frames); about 1460 frames give a model of
// 100,000 objects for benchmarks.
#include "cadhost/sample_model/frame_model.h"
#include "platform/cad/dxf.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  cadhost::samples::FrameModelOptions options;
  QString model, sheet;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == "--sheet" && i + 1 < argc) sheet = QString::fromLocal8Bit(argv[++i]);
    else if (model.isEmpty()) model = a;
    else options.frames = std::max(2, a.toInt());
  }
  if (model.isEmpty()) {
    std::fprintf(stderr, "usage: %s <model.dxf> [frames] [--sheet <sheet.dxf>]\n", argv[0]);
    return 2;
  }
  try {
    const auto drawing = cadhost::samples::buildFrameModel(options);
    platform::cad::writeDxfFile(*drawing, model);
    std::printf("%zu objects\n", drawing->entities().size());
    if (!sheet.isEmpty()) platform::cad::writeDxfFile(*cadhost::samples::buildMarkingSheet(*drawing), sheet);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
