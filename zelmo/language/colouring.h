// Colouring of rule text: the kind of every token of an editor text, with its place, for the
// code editor to paint in the user's colours.
#pragma once

#include <QStringView>
#include <vector>

namespace zelmo::language {

// The kind by the first letter as written; a token wrong on its face or refused by its part
// keeps its kind's colour and is marked bad on top.
enum class TokenKind { Plain, Prompt, Integer, Double, String, Class, Length, Function,
                       Comment, Marker, Control };
inline constexpr int kTokenKindCount = int(TokenKind::Control) + 1;
struct ColourSpan {
  qsizetype start;
  qsizetype length;
  TokenKind kind;
  bool bad = false;
};
std::vector<ColourSpan> colourSpans(QStringView text);   // positions in QString units

}  // namespace zelmo::language
