// AutoCAD's command-line input rules: text typed or sent to a drawing becomes a sequence of
// inputs. A blank or a line break ends an input (two in a row give an empty input, which is
// Enter); "(" at the start of an input reads a Lisp expression up to its matching ")" (strings
// inside kept whole), and the one blank or line break after it belongs to it; '"' at the start of
// an input reads a quoted value up to its closing quote, with the escapes \" \\ \r \n, so a value
// may hold blanks, quotes and parentheses (platform::cad::quoteCommandInput writes that form). End of text ends a non-empty input.
#pragma once

#include <QString>

#include <vector>

namespace cadhost {

struct Input {
  enum class Kind { Word, Quoted, Expression };
  Kind kind = Kind::Word;
  QString text;  // a quoted value unescaped, without its quotes; an expression as written
  bool empty() const { return kind == Kind::Word && text.isEmpty(); }
  // Escape (or Ctrl+C) sent as text: ends a command waiting for a point, as the key does.
  bool cancel() const { return kind == Kind::Word && (text == QChar(0x1b) || text == QChar(0x03)); }
  friend bool operator==(const Input&, const Input&) = default;
};

std::vector<Input> splitInputs(const QString& text);

// A command name as typed: "_" (language-neutral) and "." (built-in) prefixes removed, upper case.
QString commandName(const QString& typed);

}  // namespace cadhost
