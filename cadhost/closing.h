// Saving and closing drawings as their user does from the window. A modified drawing is asked
// about before it closes, and every modified one before the program ends ("Save changes to
// <drawing>?"): Yes saves it (through Save As when it was never saved), No drops the change,
// Cancel keeps it open and the program running. Automation callers close drawings without being
// asked (Document.Close), as they always have.
#pragma once

#include "platform/cad/session.h"
#include "platform/ui/ui_services.h"

namespace cadhost {

// Writes the drawing to its file, or through saveDrawingAs when it has none. False when the
// user cancels or the write fails (a box says why): the drawing stays modified.
bool saveDrawing(platform::cad::Session& session, platform::cad::OpenDocument& doc, platform::ui::UiServices& ui);
// Asks for a file (".dxf" added to a name without one) and writes the drawing there; the drawing
// is then named after it, ":2" and on when another open drawing has that name. False as above.
bool saveDrawingAs(platform::cad::Session& session, platform::cad::OpenDocument& doc, platform::ui::UiServices& ui);

// Whether the drawing may close: one not modified may; a modified one is asked about, its box
// titled `title`. Yes: it may once it is saved.
bool mayCloseDrawing(platform::cad::Session& session, platform::cad::OpenDocument& doc, platform::ui::UiServices& ui,
                     const QString& title);
// Closes the drawing when it may close; true when it did.
bool closeDrawing(platform::cad::Session& session, platform::cad::OpenDocument& doc, platform::ui::UiServices& ui,
                  const QString& title);
// Whether the program may end: each modified drawing is asked about in turn, and the first that
// must stay open keeps the program running (the drawings saved before it stay saved).
bool mayCloseAllDrawings(platform::cad::Session& session, platform::ui::UiServices& ui, const QString& title);

}  // namespace cadhost
