// The sample of metal ("VYBM"): the model's weight by profile (or plate thickness), steel
// grade and note, with a line for the weld metal and the total, drawn as a table.
#pragma once

#include "tarsel/reports/report_frame.h"

#include <QString>

#include <vector>

namespace platform::db {
class Connection;
}

namespace tarsel::reports {

inline constexpr const char* kCodeVybm = "VYBM";
inline constexpr const char* kVybmTitle = "ВЫБОРКА МЕТАЛЛА";

struct MetalSampleLine {
  QString profclass;
  QString profile;  // plates: the coded text "@_ " + thickness
  QString thickness;
  QString grade, note;
  double weight = 0;  // kg
};

struct MetalSample {
  std::vector<MetalSampleLine> lines;  // beams, then plates, each in their query's order
  double total = 0;
};

// One allm row as the sample reads it.
struct MetalSampleRow {
  QString profclass, profileOrThickness, grade, note;
  double weight = 0;  // WEIGHT
  double qty2 = 0;
};

// Adds rows given in the sample's order: a row equal to the current line in class, profile,
// grade and note (exact texts) adds to it, any other starts a new line.
class MetalSampleCollector {
 public:
  void addBeam(const MetalSampleRow& row) { add(row, false); }
  void addPlate(const MetalSampleRow& row) { add(row, true); }
  MetalSample finish() { return std::move(sample_); }

 private:
  void add(const MetalSampleRow& row, bool plate);
  MetalSample sample_;
  bool lastWasPlate_ = false;
};

// Beams ordered by class, profile, grade and note, then plates by class, thickness, grade and
// note (texts ignoring case, as the model database orders them).
MetalSample collectMetalSample(platform::db::Connection& own);

// Draws the table with an engine started with four columns of 30.
void drawMetalSample(MyAcadDraw& draw, const MetalSample& sample);

// The command (TBvybmet).
void runMetalSample(ReportContext& context);

}  // namespace tarsel::reports
