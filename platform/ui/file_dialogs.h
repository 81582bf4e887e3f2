// The programs' file dialogs judge the files they list by name alone: Qt's own icon provider
// reads a file to guess its type, and a named pipe put in a file's place would hold it there.
#pragma once

#include <QAbstractFileIconProvider>

class QFileDialog;

namespace platform::ui {

// Icons and type names from the file's name (its suffix), never from its content.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

// Makes the dialog Qt's own (the desktop's dialog would list the files its own way) with the
// name-only icon provider. Call it before the dialog is shown.
void listFilesByNameOnly(QFileDialog& dialog);

}  // namespace platform::ui
