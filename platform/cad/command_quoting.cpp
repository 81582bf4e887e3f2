// Quoting values for the CAD command line.
#include "platform/cad/command_quoting.h"

namespace platform::cad {

QString quoteCommandInput(const QString& value) {
  QString out = "\"";
  for (const QChar c : value) {
    if (c == '"' || c == '\\') out += QChar('\\'), out += c;
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out + '"';
}

}  // namespace platform::cad
