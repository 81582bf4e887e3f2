// Scripted answers and the record of shown boxes.
#include "platform/ui/scripted_ui.h"

#include <stdexcept>

namespace platform::ui {

ScriptedUi& ScriptedUi::answer(MessageResult r) {
  script_.emplace_back(r);
  return *this;
}

ScriptedUi& ScriptedUi::answerText(const QString& text) {
  script_.emplace_back(std::optional<QString>(text));
  return *this;
}

ScriptedUi& ScriptedUi::answerCancel() {
  script_.emplace_back(std::optional<QString>());
  return *this;
}

MessageResult ScriptedUi::defaultAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return MessageResult::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return MessageResult::Yes;
    case Buttons::RetryCancel: return MessageResult::Retry;
    case Buttons::AbortRetryIgnore: return MessageResult::Abort;
  }
  return MessageResult::Ok;
}

void ScriptedUi::clear() {
  script_.clear();
  shown_.clear();
}

ScriptedUi& ScriptedUi::install() {
  auto ui = std::make_unique<ScriptedUi>();
  ScriptedUi& ref = *ui;
  setCurrent(std::move(ui));
  return ref;
}

MessageResult ScriptedUi::messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) {
  Shown box{Kind::Message, text, title, buttons, icon, {}, {}, {}, {}, false, defaultAnswer(buttons), {}, {}};
  if (!script_.empty()) {
    const auto* r = std::get_if<MessageResult>(&script_.front());
    if (!r) throw std::logic_error("ScriptedUi: the next scripted answer is a text, but a message box appeared: " +
                                   text.toStdString());
    box.result = *r;
    box.scripted = true;
    script_.pop_front();
  }
  shown_.push_back(box);
  return box.result;
}

std::optional<QString> ScriptedUi::textBox(Shown box) {
  if (!script_.empty()) {
    const auto* t = std::get_if<std::optional<QString>>(&script_.front());
    if (!t) throw std::logic_error("ScriptedUi: the next scripted answer is a button, but an input box or picker appeared: " +
                                   box.title.toStdString());
    box.textAnswer = *t;
    box.scripted = true;
    script_.pop_front();
  }
  shown_.push_back(box);
  return box.textAnswer;
}

std::optional<QString> ScriptedUi::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                            const std::optional<QRect>& beside) {
  Shown box;
  box.kind = Kind::Input;
  box.text = prompt;
  box.title = title;
  box.defaultText = defaultText;
  box.beside = beside;
  return textBox(box);
}

std::optional<QString> ScriptedUi::fileBox(Kind kind, const QString& title, const QString& filter,
                                           const QString& initialDir, const QString& defaultExt) {
  Shown box;
  box.kind = kind;
  box.title = title;
  box.filter = filter;
  box.initialDir = initialDir;
  box.defaultExt = defaultExt;
  return textBox(box);
}

std::optional<QString> ScriptedUi::openFileName(const QString& title, const QString& filter,
                                                const QString& initialDir, const QString& defaultExt) {
  return fileBox(Kind::OpenFile, title, filter, initialDir, defaultExt);
}

std::optional<QString> ScriptedUi::saveFileName(const QString& title, const QString& filter,
                                                const QString& initialDir, const QString& defaultExt) {
  return fileBox(Kind::SaveFile, title, filter, initialDir, defaultExt);
}

std::optional<QString> ScriptedUi::chooseFolder(const QString& title, const QString& initialDir) {
  return fileBox(Kind::Folder, title, {}, initialDir, {});
}

}  // namespace platform::ui
