// A sample steel model: a small industrial building of portal frames. Per frame two columns
// (base plate, stiffeners, cap plate) and two rafters (end plates, stiffeners); per bay eave
// beams, purlins and a flashing bent plate; wall and roof bracing in the end bays; one stair;
// bolt groups at every connection and welds inside the welded assemblies. Identical parts of
// identical assemblies share their marks and part numbers. Profiles and materials are those
// of the sample host catalogue.
#pragma once

#include "platform/cad/drawing.h"

#include <memory>

namespace cadhost::samples {

struct FrameModelOptions {
  int frames = 6;            // frames along the building; bays = frames - 1
  double span = 18000;       // mm
  double bay = 6000;
  double height = 6000;      // eave height
  int purlinsPerSlope = 4;
  // Every frame and bay gets marks of its own (К1, К2, ...) instead of sharing them: a model of
  // many different assemblies, as large projects have.
  bool marksPerFrame = false;
};

std::unique_ptr<platform::cad::Drawing> buildFrameModel(const FrameModelOptions& options);

// A marking sheet of a model: an A3 layout with a frame and one mark label (a host label
// object) per assembly, plus the part-number labels of the first assembly of each mark; the
// working drawing that the statements count marks on.
std::unique_ptr<platform::cad::Drawing> buildMarkingSheet(const platform::cad::Drawing& model);

}  // namespace cadhost::samples
