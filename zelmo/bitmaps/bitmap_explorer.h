// The picture explorer: the joint pictures as a tree of groups, the chosen picture, and the
// store's commands. Opened for browsing or as the key picker of rule windows and image items.
#pragma once

#include "zelmo/bitmaps/bitmap_library.h"
#include "zelmo/bitmaps/bitmap_store.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::bitmaps {

class FittedPicture;
class PictureEditing;

struct ExplorerServices {
  QString bitmapsConnection;
  QString rulesConnection;
  QString libraryFolder;  // where resource libraries are looked up
  std::function<QString(int number)> caption;
  std::function<QString(int number)> message;
  platform::settings::SettingsStore* settings = nullptr;
};

class BitmapExplorer : public QDialog {
 public:
  explicit BitmapExplorer(ExplorerServices services, QWidget* parent = nullptr);
  ~BitmapExplorer() override;

  // The key picker: set lKeyStart (and lKeyResult) before exec(); after OK lKeyStart holds the
  // chosen key, after Cancel it keeps the start value.
  int32_t lKeyStart = 0;
  int32_t lKeyResult = 0;
  int lWidth = 0, lHeight = 0;
  QString whatDisplay = QStringLiteral("Name");

  // Loads the tree and preselects lKeyStart; exec() does this itself.
  void load();
  // Selects a node and handles it as a click; the tree's items carry their key in Qt::UserRole.
  void selectKey(int32_t key);
  QTreeWidget* tree() const { return tree_; }
  QAction* command(const QString& key) const;

  int exec() override;
  void accept() override;

 private:
  struct Entry {
    LibraryEntry entry;
    QTreeWidgetItem* node = nullptr;
  };
  void clicked(QTreeWidgetItem* item);
  QTreeWidgetItem* groupNode(const QString& group);
  QTreeWidgetItem* addNode(const LibraryEntry& entry);
  Entry* entryOf(int32_t key);
  int32_t selectedKey() const;
  void showPicture(int32_t key);
  void enableCommands(const Entry* shown);
  void addFromFile();
  void addFromLibrary();
  void replaceFromClipboard();
  void replaceWithEditor();
  void storeEdited(int32_t key, const QImage& picture);
  void setEditing(bool editing);
  void display(bool keys);
  void changeKey();
  void renameShown();
  void deleteShown();
  void fail();
  void saveGeometry();

  ExplorerServices services_;
  BitmapLibrary library_;
  BitmapStore store_;
  QList<Entry> entries_;
  QStringList groups_;
  QTreeWidget* tree_;
  FittedPicture* picture_;
  QSplitter* splitter_;
  QMenu* popup_;
  QToolBar* toolbar_;
  // The last picture given to the outside editor; its saves are read back while this lives.
  std::unique_ptr<PictureEditing> editing_;
  QList<QAction*> actions_;
  Qt::MouseButton lastButton_ = Qt::LeftButton;
  bool loaded_ = false;
};

// The group picker: the listed groups and a text box; OK gives the group as listed when one
// matches ignoring case, else the typed text as a new group; "" when cancelled.
QString pickGroup(QWidget* parent, QStringList& groups, const QString& proposal, const std::function<QString(int)>& caption,
                  bool* isNew = nullptr);

// The resource chooser: the bitmap resources of a library file; "" when cancelled or the file
// has none, and when it cannot be read, with *error saying why.
QString pickLibraryBitmap(QWidget* parent, const QString& file, const std::function<QString(int)>& caption,
                          QString* error = nullptr);

}  // namespace zelmo::bitmaps
