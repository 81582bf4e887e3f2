// The About box of the main window's Help menu.
#include "zelmo/shell/about_box.h"

#include "common/hostpath.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui_services.h"
#include "zelmo/language/twips.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace zelmo::shell {

using language::kTwipsPerPixel;

// Draws the program's icon, finds the system-information tool through the registry, and builds the
// About box from both. The box keeps only a reference to the registry and reads it when System
// Info is clicked, so the registry must outlive the box.
QIcon programIcon() {
  QIcon icon;
  // Each size is drawn afresh instead of scaled, so small icons stay sharp. The measures follow
  // the size: at 48 the corner radius is 8 and the letter 36 pixels high.
  for (int size : {16, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, size, size, 0);
    gradient.setColorAt(0, QColor(0, 0, 128));
    gradient.setColorAt(1, QColor(70, 110, 200));
    p.setBrush(gradient);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size * 3 / 4);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("Z"));
    // Painting ends before the icon takes the pixmap, so no painter still holds it.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QString systemInformationTool(const platform::registry::Registry& registry) {
  using platform::registry::Hive;
  // This value is a full path and is returned without a look at the disk; an empty one falls
  // through to the folder below.
  if (const auto path = registry.getString(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH"))
    if (!path->empty()) return QString::fromStdString(*path);
  if (const auto folder = registry.getString(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO")) {
    // The file name is appended here to a folder, so the result counts only if the file exists
    // once the path's case is resolved.
    const QString file = common::hostpath::resolveCaseInsensitive(QString::fromStdString(*folder) + QStringLiteral("\\MSINFO32.EXE"));
    if (QFileInfo::exists(file)) return file;
  }
  return {};
}

AboutBox::AboutBox(const platform::registry::Registry& registry, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Zelmo"));
  setFixedSize(5730 / kTwipsPerPixel, 2100 / kTwipsPerPixel);
  setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
  auto* layout = new QGridLayout(this);
  auto* icon = new QLabel(this);
  // The application's own icon comes first; the drawn one stands in only when none is set.
  icon->setPixmap((QApplication::windowIcon().isNull() ? programIcon() : QApplication::windowIcon()).pixmap(48, 48));
  auto* title = new QLabel(QStringLiteral("Zelmo for ZorvaSteel"), this);
  QFont bold = title->font();
  bold.setBold(true);
  // Scales the dialog's own font, so a 10 point font gives a 13 point title.
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  title->setFont(bold);
  auto* version = new QLabel(QStringLiteral("Version 2.1.327"), this);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(title, 0, 1);
  layout->addWidget(version, 1, 1);
  layout->addWidget(line, 2, 0, 1, 3);
  layout->addWidget(ok, 0, 2);
  layout->addWidget(sysInfo, 1, 2);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(sysInfo, &QPushButton::clicked, this, [&registry] {
    const QString tool = systemInformationTool(registry);
    // A missing tool and a failed start both end in the message below.
    if (!tool.isEmpty() && platform::process::startDetached(tool, {})) return;
    platform::ui::current().messageBox(QStringLiteral("System Information Is Unavailable At This Time"), QStringLiteral("About Zelmo"));
  });
}

}  // namespace zelmo::shell
