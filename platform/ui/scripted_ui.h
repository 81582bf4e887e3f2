// UI services for tests and headless runs: answers come from a script, every box is recorded.
#pragma once

#include "platform/ui/ui_services.h"

#include <deque>
#include <variant>
#include <vector>

namespace platform::ui {

class ScriptedUi : public UiServices {
 public:
  enum class Kind { Message, Input, OpenFile, SaveFile, Folder };

  // One box as it was shown, with the answer it got.
  struct Shown {
    Kind kind = Kind::Message;
    QString text;  // message or prompt
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString defaultText, filter, initialDir, defaultExt;
    bool scripted = false;  // false: the script was empty and the default answer was given
    MessageResult result = MessageResult::Ok;  // message boxes
    std::optional<QString> textAnswer;         // the other boxes
    std::optional<QRect> beside;               // input boxes: the frame they stand beside
  };

  // Answers for the next boxes, in order. A message box takes a MessageResult, the other boxes
  // a text or Cancel; a mismatch throws std::logic_error (the test's script is wrong).
  ScriptedUi& answer(MessageResult r);
  ScriptedUi& answerText(const QString& text);
  ScriptedUi& answerCancel();

  // With an empty script a message box gets its first button (Ok, Yes, Retry or Abort),
  // every other box Cancel.
  static MessageResult defaultAnswer(Buttons buttons);

  const std::vector<Shown>& shown() const { return shown_; }
  size_t pendingAnswers() const { return script_.size(); }
  void clear();

  // Makes a fresh ScriptedUi the current instance and returns it.
  static ScriptedUi& install();

  MessageResult messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
  std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                  const std::optional<QRect>& beside = std::nullopt) override;
  std::optional<QString> openFileName(const QString& title, const QString& filter, const QString& initialDir,
                                      const QString& defaultExt) override;
  std::optional<QString> saveFileName(const QString& title, const QString& filter, const QString& initialDir,
                                      const QString& defaultExt) override;
  std::optional<QString> chooseFolder(const QString& title, const QString& initialDir) override;

 private:
  using Answer = std::variant<MessageResult, std::optional<QString>>;
  std::optional<QString> textBox(Shown box);
  std::optional<QString> fileBox(Kind kind, const QString& title, const QString& filter, const QString& initialDir,
                                 const QString& defaultExt);

  std::deque<Answer> script_;
  std::vector<Shown> shown_;
};

}  // namespace platform::ui
