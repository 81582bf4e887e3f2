// The running CAD application as a model: the open drawings, the active one, the names AutoCAD
// gives them, and the hooks through which the host program runs commands.
#pragma once

#include "platform/cad/drawing.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::cad {

struct OpenDocument {
  int id = 0;            // stable for the session; part of object paths
  qint64 hwnd = 0;       // the document window's handle as callers see it
  QString name;          // file name, with ":N" when another open drawing has the same file name
  std::unique_ptr<Drawing> drawing;
};

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  QString version = "16.2s";
  QString programFolder;  // the application's Path

  // Adds an open drawing and makes it active. Its name is the file name of its path ("Drawing1.dxf"
  // when it has none); a second drawing with the same file name is named "<name>:2", and so on.
  OpenDocument& open(std::unique_ptr<Drawing> drawing);
  void close(int id);

  const std::vector<std::unique_ptr<OpenDocument>>& documents() const { return documents_; }
  OpenDocument* byId(int id) const;
  OpenDocument* byName(const QString& name) const;  // exact name, first match
  OpenDocument* active() const { return byId(activeId_); }
  void activate(int id);

  // Set by the host program: runs command text in a document (returns when the command has
  // finished or waits for a pick), and tells whether no command or pick is running.
  std::function<void(OpenDocument&, const QString&)> runCommand;
  std::function<bool()> quiescent;
  // Called when a caller asks to see the whole drawing (ZoomAll).
  std::function<void()> zoomExtents;
  // Called after anything may have changed the drawings (the view repaints).
  std::function<void()> changed;
  void notifyChanged() const;
  // Notices raised while groups live reach `changed` as one when the outermost group ends.
  class NoticeGroup {
   public:
    explicit NoticeGroup(const Session& session) : session_(session) { ++session_.noticeGroups_; }
    ~NoticeGroup();
    NoticeGroup(const NoticeGroup&) = delete;
    NoticeGroup& operator=(const NoticeGroup&) = delete;

   private:
    const Session& session_;
  };

 private:
  std::vector<std::unique_ptr<OpenDocument>> documents_;
  int activeId_ = 0;
  int nextId_ = 1;
  mutable int noticeGroups_ = 0;
  mutable bool noticeHeld_ = false;
};

}  // namespace platform::cad
