// Highlighting the current assembly in the model drawing.
#include "tarsel/reports/assembly_highlight.h"

#include "tarsel/model/assembly_handles.h"

namespace tarsel::reports {

namespace cadapi = platform::cad::api;

// Marks the objects of a grid row in the model drawing by filling a named selection set and
// sending AutoCAD commands that refer to it. TBmarkClick sets HighlightOn, and the grid events
// mark again only while it is on. Both callbacks are asked anew on each use, so AutoCAD or the
// index may come and go between calls.
AssemblyHighlighter::AssemblyHighlighter(std::function<std::optional<AcadApplication>()> acad,
                                         std::function<const AssemblyIndex*()> all1)
    : acad_(std::move(acad)), all1_(std::move(all1)) {}

void AssemblyHighlighter::TBmarkClick(bool down, const HighlightRow& row, const QString& modelDrawingName) {
  const std::optional<AcadApplication> app = acad_();
  // Set before the check for AutoCAD, so the state follows the button even when nothing can be
  // marked.
  HighlightOn = down;
  if (!app) return;
  if (app->activeDocument().name() != modelDrawingName) ActivateDrawing(*app, modelDrawingName, modelDrawingName, nullptr);
  if (down) HighlightCurrentAssembly(row);
  else SendCommandToActiveDrawing(*app, QString::fromLatin1(kUnmarkCommand));
}

void AssemblyHighlighter::HighlightCurrentAssembly(const HighlightRow& row) {
  const std::optional<AcadApplication> app = acad_();
  const AssemblyIndex* all1 = all1_();
  if (!app) return;
  // The previous marking goes first, so that rows do not pile up.
  SendCommandToActiveDrawing(*app, QString::fromLatin1(kUnmarkCommand));
  const cadapi::Document doc = app->activeDocument();
  if (doc.pickfirstSelectionSet().count() > 0) SendCommandToActiveDrawing(*app, QStringLiteral("_select"));
  const auto sets = doc.selectionSets();
  // Set names are unique within a document, so a leftover set has to go before add.
  if (cadapi::SelectionSet old = sets.find(kMarkSet); !old.isNull()) old.remove();
  const cadapi::SelectionSet set = sets.add(kMarkSet);

  CollectedHandles collected;
  if (all1) {
    if (row.mainPart && row.focusedField.compare(QLatin1String("MNAME"), Qt::CaseInsensitive) == 0)
      collected = all1->collect(row.handle, row.markKey, AssemblyScope::MarkMains, true);
    else
      collected = all1->collect(row.handle, row.markKey,
                                groupingOn && groupingOn() ? AssemblyScope::PartType : AssemblyScope::Assembly);
  }
  std::vector<cadapi::Entity> objects;
  for (const QString& handle : collected.handles) objects.push_back(doc.handleToObject(handle));
  // The mark command finds the objects through the set's name, so the set must live until the
  // command is sent; it is then removed on success and on failure alike.
  try {
    if (!objects.empty()) set.addItems(objects);
    SendCommandToActiveDrawing(*app, QString::fromLatin1(kMarkCommand));
  } catch (...) {
    set.remove();
    throw;
  }
  set.remove();
}

void AssemblyHighlighter::UnhighlightAll(int keep) {
  if (keep != 0) return;
  HighlightOn = false;
  if (toggleChanged) toggleChanged(false);
  if (const std::optional<AcadApplication> app = acad_()) SendCommandToActiveDrawing(*app, QString::fromLatin1(kUnmarkCommand));
}

void AssemblyHighlighter::DataSourceDataChange(const HighlightRow& row) {
  if (row.handle == lastHandle_) return;
  // An unset modelReady counts as ready. If marking throws, lastHandle_ keeps its old value and
  // the next event for this row tries again.
  if ((!modelReady || modelReady()) && HighlightOn) HighlightCurrentAssembly(row);
  lastHandle_ = row.handle;
}

void AssemblyHighlighter::ChangeColumn(const HighlightRow& row) {
  // No comparison with lastHandle_ here: the focused column alone can change what is marked for
  // the same row.
  if ((!modelReady || modelReady()) && HighlightOn) HighlightCurrentAssembly(row);
}

}  // namespace tarsel::reports
