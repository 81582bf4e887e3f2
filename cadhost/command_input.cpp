// Splitting command-line text into inputs.
#include "cadhost/command_input.h"

namespace cadhost {
namespace {

bool ends(QChar c) { return c == ' ' || c == '\r' || c == '\n'; }

// Index just after the ")" matching the "(" at start (or text size when unbalanced).
qsizetype expressionEnd(const QString& text, qsizetype start) {
  int depth = 0;
  bool inString = false;
  for (qsizetype i = start; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

}  // namespace

std::vector<Input> splitInputs(const QString& text) {
  std::vector<Input> inputs;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c == '(') {
      const qsizetype end = expressionEnd(text, i);
      inputs.push_back({Input::Kind::Expression, text.mid(i, end - i)});
      i = end;
      if (i < text.size() && ends(text[i])) ++i;
    } else if (c == '"') {
      QString value;
      ++i;
      for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          const QChar e = text[++i];
          value += e == 'r' ? QChar('\r') : e == 'n' ? QChar('\n') : e;
        } else {
          value += text[i];
        }
      }
      ++i;  // the closing quote
      inputs.push_back({Input::Kind::Quoted, value});
      if (i < text.size() && ends(text[i])) ++i;
    } else {
      qsizetype end = i;
      while (end < text.size() && !ends(text[end])) ++end;
      if (end < text.size() || end > i) inputs.push_back({Input::Kind::Word, text.mid(i, end - i)});
      i = end + 1;
    }
  }
  return inputs;
}

QString commandName(const QString& typed) {
  QString name = typed;
  while (name.startsWith('_') || name.startsWith('.')) name.remove(0, 1);
  return name.toUpper();
}

}  // namespace cadhost
