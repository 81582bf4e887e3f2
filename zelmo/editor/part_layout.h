// The plain layout of a stored rule part for an editor: one row of the part per line, at the
// margin, with CR LF line breaks. The language tools' indented layout replaces it.
#pragma once

#include <QString>

namespace zelmo::editor {

QString rowLayout(const QString& text, const QString& part, int margin);

}  // namespace zelmo::editor
