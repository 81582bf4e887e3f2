// Reading Lumex's two arguments.
#include "transfer/lumex/lumex_arguments.h"

namespace transfer {

LumexArguments parseLumexArguments(const QStringList& arguments) {
  LumexArguments result;
  result.target = arguments.value(0);
  if (arguments.size() < 2) return result;
  if (const auto handle = platform::winmsg::parseHex(arguments[1])) result.cadWindow = *handle;
  else result.problem = QStringLiteral("\"%1\" не является дескриптором окна AutoCAD (шестнадцатеричным числом)").arg(arguments[1]);
  return result;
}

}  // namespace transfer
