// Colouring of rule text: the kind of every token of an editor text, with its place, for the
// code editor to paint in the user's colours.
#pragma once

#include <QStringView>
#include <vector>

namespace zelmo::language {

enum class TokenKind { Plain, Prompt, Integer, Double, String, Class, Length, Function,
                       Comment, Marker, Control, Bad };
struct ColourSpan { qsizetype start; qsizetype length; TokenKind kind; };
std::vector<ColourSpan> colourSpans(QStringView text);   // positions in QString units

}  // namespace zelmo::language
