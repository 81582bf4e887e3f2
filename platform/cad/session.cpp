// Open drawings, their AutoCAD names and the active one.
#include "platform/cad/session.h"

#include <QFileInfo>

#include <utility>

namespace platform::cad {

OpenDocument& Session::open(std::unique_ptr<Drawing> drawing) {
  auto doc = std::make_unique<OpenDocument>();
  doc->id = nextId_++;
  doc->hwnd = 0x20000 + doc->id * 0x10;
  const QString base = drawing->path.isEmpty() ? QString("Drawing%1.dxf").arg(doc->id) : QFileInfo(drawing->path).fileName();
  QString name = base;
  for (int n = 2; byName(name); ++n) name = base + ':' + QString::number(n);
  doc->name = name;
  doc->drawing = std::move(drawing);
  documents_.push_back(std::move(doc));
  activeId_ = documents_.back()->id;
  notifyChanged();
  return *documents_.back();
}

void Session::close(int id) {
  std::erase_if(documents_, [id](const auto& d) { return d->id == id; });
  if (activeId_ == id) activeId_ = documents_.empty() ? 0 : documents_.front()->id;
  notifyChanged();
}

OpenDocument* Session::byId(int id) const {
  for (const auto& d : documents_)
    if (d->id == id) return d.get();
  return nullptr;
}

OpenDocument* Session::byName(const QString& name) const {
  for (const auto& d : documents_)
    if (d->name == name) return d.get();
  return nullptr;
}

void Session::notifyChanged() const {
  if (noticeGroups_ > 0)
    noticeHeld_ = true;
  else if (changed)
    changed();
}

Session::NoticeGroup::~NoticeGroup() {
  if (--session_.noticeGroups_ > 0 || !std::exchange(session_.noticeHeld_, false)) return;
  session_.notifyChanged();
}

void Session::activate(int id) {
  if (byId(id)) activeId_ = id;
  notifyChanged();
}

}  // namespace platform::cad
