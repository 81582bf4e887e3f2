// UI services shown with Qt widgets, parented to the active window.
#pragma once

#include "platform/ui/ui_services.h"

namespace platform::ui {

class WidgetUi : public UiServices {
 public:
  MessageResult messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
  std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                  const std::optional<QRect>& beside = std::nullopt) override;
  std::optional<QString> openFileName(const QString& title, const QString& filter, const QString& initialDir,
                                      const QString& defaultExt) override;
  std::optional<QString> saveFileName(const QString& title, const QString& filter, const QString& initialDir,
                                      const QString& defaultExt) override;
  std::optional<QString> chooseFolder(const QString& title, const QString& initialDir) override;
};

}  // namespace platform::ui
