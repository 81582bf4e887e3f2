// The one interface through which programs ask the user something: message boxes (the VB
// MsgBox model), input boxes and file and folder pickers; and the process-wide instance.
#pragma once

#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace platform::ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Information, Warning, Critical, Question };
enum class MessageResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

const char* toString(Buttons b);
const char* toString(Icon i);
const char* toString(MessageResult r);

class UiServices {
 public:
  virtual ~UiServices() = default;

  virtual MessageResult messageBox(const QString& text, const QString& title,
                                   Buttons buttons = Buttons::Ok, Icon icon = Icon::None) = 0;
  // nullopt when the user cancels. The box stands beside the window whose frame `beside` gives
  // (screen coordinates), to its right or, where the screen has no room, to its left; without
  // it the box is centred over the active window.
  virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                          const QString& defaultText = {},
                                          const std::optional<QRect>& beside = std::nullopt) = 0;
  // filter: Windows form "RULE files (*.mdb)|*.mdb|All files|*.*" or Qt form
  // "RULE files (*.mdb);;All files (*)". defaultExt ("mdb" or ".mdb") is added to a typed name
  // that has no extension.
  virtual std::optional<QString> openFileName(const QString& title, const QString& filter,
                                              const QString& initialDir = {},
                                              const QString& defaultExt = {}) = 0;
  virtual std::optional<QString> saveFileName(const QString& title, const QString& filter,
                                              const QString& initialDir = {},
                                              const QString& defaultExt = {}) = 0;
  virtual std::optional<QString> chooseFolder(const QString& title, const QString& initialDir = {}) = 0;
};

// The process-wide instance: unless set, a WidgetUi when a QApplication exists, else a
// ScriptedUi that answers every box with its default. GUI thread only.
UiServices& current();
// Replaces it (nullptr restores the default).
void setCurrent(std::unique_ptr<UiServices> ui);

}  // namespace platform::ui
