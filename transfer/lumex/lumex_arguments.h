// Lumex's command line: "lumex <target> <AutoCAD main window handle in hexadecimal>".
#pragma once

#include "platform/winmsg/winmsg.h"

#include <QString>
#include <QStringList>

namespace transfer {

struct LumexArguments {
  QString target;                      // passed on to the reader unchanged
  platform::winmsg::Hwnd cadWindow = 0;  // 0: none given, or not a number
  QString problem;                     // why a given handle was not taken
};

LumexArguments parseLumexArguments(const QStringList& arguments);

}  // namespace transfer
