// The save and close questions of the CAD stand-in, through the program's box services.
#include "cadhost/closing.h"

#include "platform/cad/dxf.h"

#include <QFileInfo>

namespace cadhost {

using platform::cad::OpenDocument;
using platform::cad::Session;
using platform::ui::UiServices;

namespace {

bool writeTo(OpenDocument& doc, const QString& file, UiServices& ui) {
  try {
    platform::cad::writeDxfFile(*doc.drawing, file);
  } catch (const std::exception& e) {
    ui.messageBox(QString::fromUtf8(e.what()), QStringLiteral("Save"), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
    return false;
  }
  doc.drawing->path = file;
  doc.drawing->modified = false;
  return true;
}

}  // namespace

bool saveDrawing(Session& session, OpenDocument& doc, UiServices& ui) {
  if (doc.drawing->path.isEmpty()) return saveDrawingAs(session, doc, ui);
  if (!writeTo(doc, doc.drawing->path, ui)) return false;
  session.notifyChanged();
  return true;
}

bool saveDrawingAs(Session& session, OpenDocument& doc, UiServices& ui) {
  const QString start = doc.drawing->path.isEmpty() ? doc.name : doc.drawing->path;
  const std::optional<QString> chosen =
      ui.saveFileName(QStringLiteral("Save drawing as"), QStringLiteral("DXF drawings (*.dxf)"), start, QStringLiteral("dxf"));
  if (!chosen || chosen->isEmpty()) return false;
  QString file = *chosen;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".dxf");
  if (!writeTo(doc, file, ui)) return false;
  const QString base = QFileInfo(file).fileName();
  QString name = base;
  for (int n = 2; session.byName(name) && session.byName(name) != &doc; ++n) name = base + ':' + QString::number(n);
  doc.name = name;
  session.notifyChanged();
  return true;
}

bool mayCloseDrawing(Session& session, OpenDocument& doc, UiServices& ui, const QString& title) {
  if (!doc.drawing->modified) return true;
  using platform::ui::MessageResult;
  switch (ui.messageBox(QStringLiteral("Save changes to %1?").arg(doc.name), title, platform::ui::Buttons::YesNoCancel,
                        platform::ui::Icon::Warning)) {
    case MessageResult::Yes: return saveDrawing(session, doc, ui);
    case MessageResult::No: return true;
    default: return false;
  }
}

bool closeDrawing(Session& session, OpenDocument& doc, UiServices& ui, const QString& title) {
  if (!mayCloseDrawing(session, doc, ui, title)) return false;
  session.close(doc.id);
  return true;
}

bool mayCloseAllDrawings(Session& session, UiServices& ui, const QString& title) {
  for (const auto& doc : session.documents())
    if (!mayCloseDrawing(session, *doc, ui, title)) return false;
  return true;
}

}  // namespace cadhost
