// The About box: the program's title and version, and a way to the system-information tool.
#pragma once

#include <QDialog>
#include <QIcon>

namespace platform::registry {
class Registry;
}

namespace zelmo::shell {

class AboutBox : public QDialog {
 public:
  AboutBox(const platform::registry::Registry& registry, QWidget* parent = nullptr);
};

// The program's icon, in the colours of its banner: the window frames and the About box wear it.
QIcon programIcon();

// The system-information tool as the registry names it (its own "PATH" value, else the shared
// tools folder's MSINFO32.EXE when that file exists); empty when neither names one.
QString systemInformationTool(const platform::registry::Registry& registry);

}  // namespace zelmo::shell
