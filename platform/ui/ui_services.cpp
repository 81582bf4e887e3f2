// The process-wide UI services instance and the names of the message-box enums.
#include "platform/ui/ui_services.h"

#include "platform/ui/scripted_ui.h"
#include "platform/ui/widget_ui.h"

#include <QApplication>

namespace platform::ui {

namespace {
std::unique_ptr<UiServices>& instance() {
  static std::unique_ptr<UiServices> ui;
  return ui;
}
}  // namespace

UiServices& current() {
  auto& ui = instance();
  if (!ui) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) ui = std::make_unique<WidgetUi>();
    else ui = std::make_unique<ScriptedUi>();
  }
  return *ui;
}

void setCurrent(std::unique_ptr<UiServices> ui) { instance() = std::move(ui); }

const char* toString(Buttons b) {
  switch (b) {
    case Buttons::Ok: return "Ok";
    case Buttons::OkCancel: return "OkCancel";
    case Buttons::YesNo: return "YesNo";
    case Buttons::YesNoCancel: return "YesNoCancel";
    case Buttons::RetryCancel: return "RetryCancel";
    case Buttons::AbortRetryIgnore: return "AbortRetryIgnore";
  }
  return "?";
}

const char* toString(Icon i) {
  switch (i) {
    case Icon::None: return "None";
    case Icon::Information: return "Information";
    case Icon::Warning: return "Warning";
    case Icon::Critical: return "Critical";
    case Icon::Question: return "Question";
  }
  return "?";
}

const char* toString(MessageResult r) {
  switch (r) {
    case MessageResult::Ok: return "Ok";
    case MessageResult::Cancel: return "Cancel";
    case MessageResult::Yes: return "Yes";
    case MessageResult::No: return "No";
    case MessageResult::Retry: return "Retry";
    case MessageResult::Abort: return "Abort";
    case MessageResult::Ignore: return "Ignore";
  }
  return "?";
}

}  // namespace platform::ui
