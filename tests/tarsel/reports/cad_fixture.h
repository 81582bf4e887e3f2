// An in-process CAD session for report tests: one open drawing with a chosen paper, a command
// line that answers "_move" by moving the named group by a scripted displacement, and a host
// bin root with the fonts the engine looks for.
#pragma once

#include "platform/cad/facades.h"
#include "platform/cad/session.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace reports_testing {

using platform::cad::Drawing;
using platform::cad::Entity;
using platform::cad::EntityKind;

inline void touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  QFile f(QString::fromStdString(file.string()));
  f.open(QIODevice::WriteOnly);
}

class CadFixture {
 public:
  explicit CadFixture(double paperWidth = 420, double paperHeight = 297) {
    auto drawing = std::make_unique<Drawing>();
    drawing->paper = {paperWidth, paperHeight};
    doc_ = &session.open(std::move(drawing));
    session.programFolder = QString::fromStdString((dir / "acad").string());
    touch(dir / "acad" / "Fonts" / "greeks.shx");
    touch(dir / "host" / "Shared" / "Support" / "txt.shx");
    session.runCommand = [this](platform::cad::OpenDocument& d, const QString& text) {
      commands << text;
      static const QRegularExpression move(QStringLiteral("^_move _G (\\S+)  (-?\\d+),(-?\\d+)\\r$"));
      const auto m = move.match(text);
      if (!m.hasMatch()) return;
      const platform::cad::NamedSet* group = platform::cad::findByName(d.drawing->groups, m.captured(1));
      if (!group || cancelPlacement) return;
      for (const QString& h : group->handles)
        if (Entity* e = d.drawing->find(h)) e->moveBy({displacementX, displacementY, 0});
    };
    session.quiescent = [this] { return !busy; };
    app = platform::cad::api::Application::inProcess(session);
  }

  Drawing& drawing() { return *doc_->drawing; }
  QString binRoot() const { return QString::fromStdString((dir / "host").string()); }
  QString windowsFolder() const { return QString::fromStdString((dir / "windows").string()); }

  std::vector<const Entity*> onLayer(const QString& layer) {
    std::vector<const Entity*> out;
    for (const auto& e : drawing().entities())
      if (e->layer == layer) out.push_back(e.get());
    return out;
  }
  QStringList textsOn(const QString& layer) {
    QStringList out;
    for (const Entity* e : onLayer(layer))
      if (e->kind == EntityKind::Text) out << e->text;
    return out;
  }

  testing_support::TempDir dir;
  platform::cad::Session session;
  platform::cad::api::Application app;
  QStringList commands;
  double displacementX = 10, displacementY = -20;
  bool busy = false;
  bool cancelPlacement = false;

 private:
  platform::cad::OpenDocument* doc_ = nullptr;
};

}  // namespace reports_testing
