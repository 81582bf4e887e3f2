// The outside picture editor, watched through its file and its process.
#include "zelmo/bitmaps/picture_editing.h"

#include "zelmo/bitmaps/bitmap_file.h"

#include "common/read_file.h"
#include "platform/process/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace zelmo::bitmaps {

namespace {

// The picture in the editor's file; none while the file cannot be read (or is no regular file),
// and none from a save still being written: a BMP file cut short is no picture.
QImage pictureOf(const QString& file) {
  const std::optional<QByteArray> bytes = common::readRegularFile(file);
  return bytes ? decodeBitmapFile(*bytes) : QImage();
}

}  // namespace

PictureEditing::PictureEditing(Callbacks callbacks) : callbacks_(std::move(callbacks)) {
  // Editors save either in place or by renaming a new file over the old one; the folder's
  // notice covers the second, which ends the file's own watch.
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this] { readBack(); });
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { readBack(); });
  QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
}

PictureEditing::~PictureEditing() = default;

QString PictureEditing::start(const QString& editorCommand, const QImage& picture, const QString& baseName) {
  QStringList arguments = QProcess::splitCommand(editorCommand);
  if (arguments.isEmpty()) return QStringLiteral("No picture editor is set");
  const QString program = arguments.takeFirst();
  if (!folder_.isValid()) return QStringLiteral("No temporary folder for the picture: %1").arg(folder_.errorString());
  // The picture's own name helps the user tell the editor's windows apart; only plain
  // characters of it reach the file name.
  QString name = baseName;
  name.replace(QRegularExpression(QStringLiteral("[^\\w .-]")), QStringLiteral("_"));
  name = name.trimmed();
  file_ = folder_.filePath((name.isEmpty() || name.startsWith(u'.') ? QStringLiteral("picture") : name) + QStringLiteral(".bmp"));
  if (!picture.save(file_, "BMP")) return QStringLiteral("The picture could not be written to %1").arg(QDir::toNativeSeparators(file_));
  last_ = pictureOf(file_);
  QString why;
  pid_ = platform::process::startDetached(program, arguments << file_, {}, nullptr, &why);
  if (!pid_) return why;
  watcher_.addPath(file_);
  watcher_.addPath(folder_.path());
  poll_.start(250);
  return {};
}

void PictureEditing::readBack() {
  if (file_.isEmpty()) return;
  if (!watcher_.files().contains(file_) && QFileInfo::exists(file_)) watcher_.addPath(file_);
  // A save still being written reads as no picture; its last write brings another notice.
  const QImage edited = pictureOf(file_);
  if (edited.isNull() || edited == last_) return;
  last_ = edited;
  if (callbacks_.saved) callbacks_.saved(edited);
}

void PictureEditing::poll() {
  if (!pid_ || platform::process::isProcessAlive(*pid_)) return;
  poll_.stop();
  pid_.reset();
  readBack();  // a save just before closing whose notice has not come yet
  if (callbacks_.closed) callbacks_.closed();
}

}  // namespace zelmo::bitmaps
