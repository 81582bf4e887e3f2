// The statement of welds: the text style and the add-on command.
#include "tarsel/reports/weld_statement.h"

#include "common/hostpath.h"
#include "common/vb.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/autocad_wait.h"

#include <QFileInfo>

namespace tarsel::reports {

QString weldStatementCommand(double headerHeight, double contentHeight) {
  return QStringLiteral("_vws %1 %2 \"%3\"")
      .arg(common::vb::floatToStr(headerHeight), common::vb::floatToStr(contentHeight), QString::fromLatin1(kWeldStyle));
}

QString prepareWeldStyle(const AcadApplication& acad, const QString& font1, const QString& windowsFolder) {
  const QString name = QString::fromLatin1(kWeldStyle);
  const platform::cad::api::Document doc = acad.activeDocument();
  platform::cad::api::TextStyle style = doc.textStyles().find(name);
  try {
    if (style.isNull()) style = doc.textStyles().add(name);
  } catch (const std::exception&) {
  }
  if (style.isNull()) {
    ShowInfo(QStringLiteral("Не удалось задать текстовый стиль \"%1\"").arg(name));
    return {};
  }
  try {
    style.setFontFile(font1);
    return font1;
  } catch (const std::exception&) {
  }
  const QString arial = common::hostpath::join(windowsFolder, QStringLiteral("fonts\\arial.ttf"));
  if (QFileInfo::exists(common::hostpath::resolveCaseInsensitive(common::hostpath::toNative(arial)))) {
    try {
      style.setFontFile(arial);
      return arial;
    } catch (const std::exception&) {
    }
  }
  ShowInfo(QStringLiteral("Не найден шрифт ") + font1);
  return {};
}

std::optional<QString> runWeldStatement(ReportContext& context) {
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return std::nullopt;
  FrameSteps steps;
  steps.unhighlight = false;
  steps.disableGrid = false;
  // The frame makes the working drawing active first: the add-on draws there, so the style
  // belongs there (not in whatever drawing was active when the command started).
  ReportFrame frame(context, steps);
  const QString font1 = context.settings ? settingValue(*context.settings, QStringLiteral("Font1")) : QString();
  const QString font =
      prepareWeldStyle(frame.acad(), font1, context.zs56 ? context.zs56->windowsFolder() : QString());
  if (font.isEmpty()) throw platform::ui::SilentAbort();
  frame.endWait();
  if (context.minimizeProgram) context.minimizeProgram();
  const double h1 = context.zs56 ? context.zs56->headerTextHeight : 2.8;
  const double h2 = context.zs56 ? context.zs56->contentTextHeight : 2.0;
  SendCommandTo(frame.acad(), weldStatementCommand(h1, h2));
  // The add-on asks the user to place the statement; like the other statements, Tarsel waits.
  const DrawEnvironment env = frame.drawEnvironment();
  waitForAutoCadIdle(frame.acad(), env.placementPoll, env.waitCancelled);
  if (font != font1) return font;
  return std::nullopt;
}

}  // namespace tarsel::reports
