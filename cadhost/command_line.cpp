// Running sent text: commands, their inputs, Lisp expressions and interactive picks.
#include "cadhost/command_line.h"

#include <QStringList>

namespace cadhost {

std::optional<Point> parsePoint(const QString& text) {
  const QStringList parts = text.trimmed().split(',');
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  double v[3] = {0, 0, 0};
  for (int i = 0; i < parts.size(); ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
  }
  return Point{v[0], v[1], v[2]};
}

std::optional<Input> CommandRun::next() {
  if (line_.queue_.empty()) return std::nullopt;
  Input in = line_.queue_.front();
  line_.queue_.pop_front();
  return in;
}

QString CommandRun::text(const QString& what) {
  const auto in = next();
  if (!in) throw CommandError("missing " + what);
  return in->text;
}

void CommandRun::point(const QString& prompt, std::function<void(CommandRun&, const Point&)> then) {
  echo(prompt);
  if (auto in = next()) {
    const auto p = parsePoint(in->text);
    if (!p) throw CommandError("Requires a point: " + in->text);
    then(*this, *p);
    return;
  }
  line_.pending_ = std::move(then);
  line_.pendingPrompt_ = prompt;
}

void CommandRun::echo(const QString& line) const { line_.say(line); }

void CommandLine::run(OpenDocument& doc, const QString& text) {
  current_ = &doc;
  for (auto& in : splitInputs(text)) queue_.push_back(std::move(in));
  process();
}

void CommandLine::pick(const Point& p) {
  if (!pending_ || !current_) return;
  auto then = std::move(pending_);
  pending_ = nullptr;
  running_ = true;
  CommandRun run(*this, *current_);
  try {
    then(run, p);
  } catch (const std::exception& e) {
    fail(e);
  }
  running_ = false;
  process();
}

void CommandLine::cancel() {
  if (!pending_) return;
  pending_ = nullptr;
  queue_.clear();
  say("*Cancel*");
  if (finished && current_) finished(*current_);
}

void CommandLine::process() {
  running_ = true;
  while (!queue_.empty()) {
    if (queue_.front().cancel()) {
      queue_.pop_front();
      if (pending_) {
        pending_ = nullptr;  // what the command did before its point stays
        say("*Cancel*");
      }
      continue;
    }
    if (pending_) {
      const Input in = queue_.front();
      if (parsePoint(in.text)) {
        queue_.pop_front();
        running_ = false;
        pick(*parsePoint(in.text));
        return;
      }
      pending_ = nullptr;  // anything else cancels the waiting command
      say("*Cancel*");
      continue;
    }
    const Input in = queue_.front();
    queue_.pop_front();
    try {
      runOne(in);
    } catch (const std::exception& e) {
      fail(e);
    }
    if (pending_) break;
  }
  running_ = false;
  if (pending_) {
    if (pickRequested) pickRequested();
  } else if (finished && current_) {
    finished(*current_);
  }
}

void CommandLine::fail(const std::exception& e) {
  if (dynamic_cast<const lisp::Error*>(&e)) say("; error: " + QString::fromUtf8(e.what()));
  else say(QString::fromUtf8(e.what()));
  queue_.clear();
  pending_ = nullptr;
}

void CommandLine::runOne(const Input& in) {
  if (in.kind == Input::Kind::Expression) {
    say(lisp_.evaluate(in.text).print());
    return;
  }
  if (in.empty()) return;
  const auto command = commands_.constFind(commandName(in.text));
  if (command == commands_.cend()) throw CommandError("Unknown command \"" + commandName(in.text) + "\".  Press F1 for help.");
  say("Command: " + in.text);
  CommandRun run(*this, *current_);
  (*command)(run);
}

}  // namespace cadhost
