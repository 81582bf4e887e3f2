// Tarsel's message and question boxes, the hourglass and the silent abort, through the
// program-wide UI services.
#pragma once

#include <QString>

#include <exception>

namespace tarsel {

// Answers of AskYesNo, as the question form returns them.
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// What an error tells Tarsel's users, in Russian: a database's failure by its file and cause,
// AutoCAD's with what to do; any other by its own text.
QString errorText(const std::exception& e);

// The information box: Tarsel's common error and notice box.
void ShowInfo(const QString& text);
// A plain message box.
void ShowText(const QString& text);
// A question with "Да" and "Нет" (6 or 7); defaultButton -1 shows a single "OK" (6).
int AskYesNo(const QString& caption, const QString& text, int defaultButton = 1);

// The hourglass on and off; calls nest.
void BeginWait();
void EndWait();

// Ends the current user command without a message.
[[noreturn]] void AbortOperation();

// The application's title ("ЛУ.Металл" or "Профили и материалы"), the caption of message boxes.
QString applicationTitle();
void setApplicationTitle(const QString& title);

}  // namespace tarsel
