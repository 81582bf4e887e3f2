// Icons for listed files that never open them.
#include "platform/ui/file_dialogs.h"

#include <QFileDialog>
#include <QMimeDatabase>

namespace platform::ui {

namespace {

// The type its name alone says (application/octet-stream for a name of no known type).
QMimeType typeByName(const QFileInfo& info) {
  const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(info.fileName());
  return types.isEmpty() ? QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")) : types.constFirst();
}

// Folders and drives are told apart by a look at the name's entry (stat), which opens nothing.
bool isFolderOrDrive(const QFileInfo& info) { return info.isRoot() || info.isDir(); }

}  // namespace

QIcon NameOnlyIconProvider::icon(IconType type) const { return QAbstractFileIconProvider::icon(type); }

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (isFolderOrDrive(info)) return QAbstractFileIconProvider::icon(info);
  const QMimeType type = typeByName(info);
  QIcon themed = QIcon::fromTheme(type.iconName());
  if (themed.isNull()) themed = QIcon::fromTheme(type.genericIconName());
  return themed.isNull() ? icon(File) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (isFolderOrDrive(info)) return QAbstractFileIconProvider::type(info);
  const QMimeType type = typeByName(info);
  return type.comment().isEmpty() ? type.name() : type.comment();
}

void listFilesByNameOnly(QFileDialog& dialog) {
  // One provider for every dialog, alive as long as any of them.
  static NameOnlyIconProvider provider;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&provider);
}

}  // namespace platform::ui
