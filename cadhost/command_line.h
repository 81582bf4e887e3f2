// The command line of the CAD stand-in: runs text sent to a drawing as commands and Lisp
// expressions, synchronously. A send returns when its commands have finished, except when a
// command waits for a point to be picked: the application is then not quiescent until the pick
// (from the view, a scripted point, or a point typed in a later send) lets the command go on.
//
// Choices: an empty input at the command prompt does nothing (AutoCAD would repeat the last
// command; no sender wants that). An error cancels the command and drops the rest of the text
// sent with it, so nothing of a faulty send runs as further commands.
#pragma once

#include "cadhost/command_input.h"
#include "cadhost/lisp.h"
#include "platform/cad/session.h"

#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

namespace cadhost {

using platform::cad::Drawing;
using platform::cad::OpenDocument;
using platform::cad::Point;

// Raised by a command to cancel itself with a message for the command history.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

// "x,y" or "x,y,z" with "." decimals; nullopt for anything else.
std::optional<Point> parsePoint(const QString& text);

class CommandLine;

// What a running command sees: its drawing and the inputs that follow its name.
class CommandRun {
 public:
  CommandRun(CommandLine& line, OpenDocument& doc) : line_(line), doc_(doc) {}
  OpenDocument& document() const { return doc_; }
  Drawing& drawing() const { return *doc_.drawing; }
  // The next input sent with the command; nullopt when the text holds no more.
  std::optional<Input> next();
  // The next input's text; CommandError when there is none.
  QString text(const QString& what);
  // A point from the next input, or else picked interactively: the command pauses and `then`
  // runs when the point arrives.
  void point(const QString& prompt, std::function<void(CommandRun&, const Point&)> then);
  void echo(const QString& line) const;

 private:
  CommandLine& line_;
  OpenDocument& doc_;
};

using Command = std::function<void(CommandRun&)>;

class CommandLine {
 public:
  void define(const QString& name, Command command) { commands_.insert(commandName(name), std::move(command)); }
  // Lisp functions see the drawing the expression was sent to through currentDocument().
  lisp::Interpreter& lisp() { return lisp_; }
  OpenDocument* currentDocument() const { return current_; }

  // Runs sent text in the document (Document.SendCommand).
  void run(OpenDocument& doc, const QString& text);
  bool quiescent() const { return !running_ && !pending_; }
  bool waitingForPick() const { return bool(pending_); }
  QString pickPrompt() const { return pendingPrompt_; }
  // The point the waiting command asked for.
  void pick(const Point& p);
  // Cancels a waiting command (Escape).
  void cancel();

  std::function<void(const QString&)> echo;       // command history lines
  std::function<void()> pickRequested;            // a command now waits for a point
  std::function<void(OpenDocument&)> finished;    // a send or pick has been handled

 private:
  friend class CommandRun;
  void process();
  void runOne(const Input& input);
  // Any error ends the command and drops the rest of the sent text.
  void fail(const std::exception& e);
  void say(const QString& line) const {
    if (echo) echo(line);
  }

  QHash<QString, Command> commands_;
  lisp::Interpreter lisp_;
  std::deque<Input> queue_;
  OpenDocument* current_ = nullptr;
  bool running_ = false;
  std::function<void(CommandRun&, const Point&)> pending_;
  QString pendingPrompt_;
};

}  // namespace cadhost
