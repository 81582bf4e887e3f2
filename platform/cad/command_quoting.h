// The one quoting of values on the CAD command line that senders and commands agree on: a value
// in double quotes, with \" \\ \r \n escapes, is one input however many blanks, quotes or
// parentheses it holds (the command line's reading is in cadhost/command_input.h).
#pragma once

#include <QString>

namespace platform::cad {

QString quoteCommandInput(const QString& value);

}  // namespace platform::cad
