// Marking the objects of the grid's current row in the model drawing with the host product's
// marking commands, following the grid while the toggle is on.
#pragma once

#include "tarsel/link/autocad_link.h"
#include "tarsel/model/assembly_handles.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarsel::reports {

inline constexpr const char* kUnmarkCommand = "_MrvM4CommUnmarkObjects";
inline constexpr const char* kMarkCommand = "_MrvM4CommMarkSelAdd _G IVLK_MARK ";
inline constexpr const char* kMarkSet = "IVLK_MARK";

// The grid's current row as the marking needs it.
struct HighlightRow {
  QString handle;      // allm.HANDLER
  bool mainPart = false;
  QString markKey;     // allm.mprefix_mpn
  QString focusedField;
};

class AssemblyHighlighter {
 public:
  // acad: the attached AutoCAD (none: nothing can be marked); all1: own table all_1 as read.
  AssemblyHighlighter(std::function<std::optional<AcadApplication>()> acad, std::function<const AssemblyIndex*()> all1);

  bool HighlightOn = false;
  // Grouping is on: a row stands for every part of its part number.
  std::function<bool()> groupingOn;
  std::function<bool()> modelReady;

  // The toggle (TBmark / MImark): the model drawing is made active first; down marks the
  // current row, up removes every marking.
  void TBmarkClick(bool down, const HighlightRow& row, const QString& modelDrawingName);
  void HighlightCurrentAssembly(const HighlightRow& row);
  // keep 0 switches the marking off (the toggle rises); any other value does nothing.
  void UnhighlightAll(int keep);
  // The grid moved (DataSource1DataChange) or its focused column changed (dxDBGrid1ChangeColumn).
  void DataSourceDataChange(const HighlightRow& row);
  void ChangeColumn(const HighlightRow& row);

  // Told when the toggle changes by itself (UnhighlightAll), so the button and menu follow.
  std::function<void(bool)> toggleChanged;

 private:
  std::function<std::optional<AcadApplication>()> acad_;
  std::function<const AssemblyIndex*()> all1_;
  QString lastHandle_;
};

}  // namespace tarsel::reports
