// One picture opened in the user's outside picture editor: the picture goes to a file of its
// own in a private temporary folder, the editor is started on it from an argument vector, and
// every save the editor makes is read back. The clipboard is never used.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

namespace zelmo::bitmaps {

class PictureEditing {
 public:
  struct Callbacks {
    std::function<void(const QImage&)> saved;  // after each save the editor makes
    std::function<void()> closed;              // once, when the editor's process has ended
  };
  explicit PictureEditing(Callbacks callbacks);
  ~PictureEditing();
  PictureEditing(const PictureEditing&) = delete;
  PictureEditing& operator=(const PictureEditing&) = delete;

  // Writes the picture and starts the editor: editorCommand is a program name or path with
  // optional arguments (quoted as on a command line, never given to a shell); the picture's
  // file is added as the last argument. Empty when the editor runs, else what went wrong
  // (one sentence without its full stop).
  QString start(const QString& editorCommand, const QImage& picture, const QString& baseName);
  // The file the editor works on.
  QString file() const { return file_; }
  bool editorRunning() const { return pid_.has_value(); }

 private:
  void readBack();
  void poll();

  Callbacks callbacks_;
  QTemporaryDir folder_;
  QString file_;
  QFileSystemWatcher watcher_;
  QTimer poll_;
  std::optional<qint64> pid_;
  QImage last_;
};

}  // namespace zelmo::bitmaps
