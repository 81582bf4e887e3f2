// The picture explorer window and its two small pickers.
#include "zelmo/bitmaps/bitmap_explorer.h"

#include "zelmo/bitmaps/bitmap_file.h"
#include "zelmo/bitmaps/dll_bitmaps.h"
#include "zelmo/bitmaps/fitted_picture.h"
#include "zelmo/bitmaps/picture_editing.h"
#include "platform/db/db.h"

#include "platform/settings/settings.h"
#include "platform/ui/ui_services.h"
#include "zelmo/language/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo::bitmaps {
namespace {

using language::kTwipsPerPixel;
const QString kApp = QStringLiteral("Zelmo");
const QString kRoot = QStringLiteral("Bitmaps in database");

struct CommandSpec {
  const char* key;
  int caption;
  void (BitmapExplorer::*handler)();
  const char* themeIcon;  // the desktop icon theme's picture; the caption shows without one
};

platform::ui::UiServices& ui() { return platform::ui::current(); }

// Group and root nodes carry no key.
int32_t keyOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : 0; }

// A database that refused a change is told as the rule database's refusals are: what was not
// done, then the file and the cause (another program holding it, say), never as a bad picture.
void tellRefused(const QString& notDone, const platform::db::DbError& error, const QString& title) {
  ui().messageBox(notDone + QStringLiteral(":\n") + error.message(), title, platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
}

}  // namespace

BitmapExplorer::BitmapExplorer(ExplorerServices services, QWidget* parent)
    : QDialog(parent),
      services_(std::move(services)),
      library_(services_.bitmapsConnection, services_.libraryFolder),
      store_(services_.bitmapsConnection, services_.rulesConnection) {
  const auto& caption = services_.caption;
  setWindowTitle(caption(309));
  auto* layout = new QVBoxLayout(this);
  auto* toolbar = toolbar_ = new QToolBar(this);
  toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  popup_ = new QMenu(this);
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  picture_ = new FittedPicture;
  splitter_ = new QSplitter(this);
  splitter_->addWidget(tree_);
  splitter_->addWidget(picture_);
  splitter_->setChildrenCollapsible(false);
  tree_->setMinimumWidth(3000 / kTwipsPerPixel);
  picture_->setMinimumWidth(3000 / kTwipsPerPixel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(caption(61));
  buttons->button(QDialogButtonBox::Cancel)->setText(caption(62));
  connect(buttons, &QDialogButtonBox::accepted, this, &BitmapExplorer::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &BitmapExplorer::reject);
  layout->addWidget(toolbar);
  layout->addWidget(splitter_, 1);
  layout->addWidget(buttons);

  static const CommandSpec commands[] = {
      {"newBMP", 300, &BitmapExplorer::addFromFile, "insert-image"},
      {"newDLL", 301, &BitmapExplorer::addFromLibrary, "document-import"},
      {"editCLIP", 302, &BitmapExplorer::replaceFromClipboard, "edit-paste"},
      {"editOLE", 303, &BitmapExplorer::replaceWithEditor, "document-edit"},
      {"RunName", 304, nullptr, "format-text-bold"},
      {"Key", 305, nullptr, "format-number-percent"},
      {"changeKey", 306, &BitmapExplorer::changeKey, "edit-rename"},
      {"changeName", 307, &BitmapExplorer::renameShown, "format-text-italic"},
      {"deleteBMP", 308, &BitmapExplorer::deleteShown, "edit-delete"},
  };
  for (const CommandSpec& c : commands) {
    QAction* action = new QAction(QIcon::fromTheme(QString::fromLatin1(c.themeIcon)), caption(c.caption), this);
    action->setObjectName(QString::fromLatin1(c.key));
    action->setToolTip(caption(c.caption));
    if (c.handler)
      connect(action, &QAction::triggered, this, [this, h = c.handler] { (this->*h)(); });
    else
      connect(action, &QAction::triggered, this, [this, keys = QLatin1String(c.key) == QLatin1String("Key")] { display(keys); });
    toolbar->addAction(action);
    popup_->addAction(action);
    actions_.append(action);
    if (actions_.size() == 4 || actions_.size() == 6) toolbar->addSeparator();
  }
  enableCommands(nullptr);

  connect(tree_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item) {
    lastButton_ = QApplication::mouseButtons() & Qt::RightButton ? Qt::RightButton : Qt::LeftButton;
    clicked(item);
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    lastButton_ = Qt::LeftButton;
    clicked(item);
  });

  const auto setting = [&](const char* key, int fallback) {
    return services_.settings ? services_.settings->getSetting(kApp, QStringLiteral("Settings"), QString::fromLatin1(key), QString::number(fallback)).toInt() / kTwipsPerPixel
                              : fallback / kTwipsPerPixel;
  };
  QRect placed(setting("MainLeft", 1000), setting("MainTop", 1000), setting("MainWidth", 6500),
               setting("MainHeight", 6500));
  // A place saved larger than its screen (as a large picture once made it) comes back within
  // the screen, so that OK and Cancel can be reached.
  const QScreen* screen = QGuiApplication::screenAt(placed.topLeft());
  if (!screen) screen = this->screen();
  if (screen) {
    const QRect room = screen->availableGeometry();
    placed.setSize(placed.size().boundedTo(room.size()));
    placed.moveTo(std::clamp(placed.x(), room.left(), room.right() + 1 - placed.width()),
                  std::clamp(placed.y(), room.top(), room.bottom() + 1 - placed.height()));
  }
  setGeometry(placed);
}

BitmapExplorer::~BitmapExplorer() = default;

QAction* BitmapExplorer::command(const QString& key) const {
  for (QAction* a : actions_)
    if (a->objectName() == key) return a;
  return nullptr;
}

void BitmapExplorer::load() {
  if (loaded_) return;
  loaded_ = true;
  tree_->clear();
  entries_.clear();
  groups_.clear();
  auto* root = new QTreeWidgetItem(tree_, {kRoot});
  root->setData(0, Qt::UserRole + 1, kRoot);
  try {
    for (const LibraryEntry& entry : library_.entries()) addNode(entry);
  } catch (const platform::db::DbError& e) {
    ui().messageBox(e.message(), services_.caption(309), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
  }
  tree_->expandAll();
  if (lKeyStart > 0) selectKey(lKeyStart);
  whatDisplay = QStringLiteral("Name");
}

QTreeWidgetItem* BitmapExplorer::groupNode(const QString& group) {
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i)
    if (root->child(i)->text(0).compare(group, Qt::CaseInsensitive) == 0) return root->child(i);
  if (!groups_.contains(group, Qt::CaseInsensitive)) groups_.append(group);
  return new QTreeWidgetItem(root, {group});
}

QTreeWidgetItem* BitmapExplorer::addNode(const LibraryEntry& entry) {
  auto* node = new QTreeWidgetItem(groupNode(entry.group), {whatDisplay == QLatin1String("Key") ? QString::number(entry.key) : entry.name});
  node->setData(0, Qt::UserRole, entry.key);
  entries_.append({entry, node});
  return node;
}

BitmapExplorer::Entry* BitmapExplorer::entryOf(int32_t key) {
  for (Entry& e : entries_)
    if (e.entry.key == key) return &e;
  return nullptr;
}

int32_t BitmapExplorer::selectedKey() const { return keyOf(tree_->currentItem()); }

void BitmapExplorer::selectKey(int32_t key) {
  if (Entry* e = entryOf(key)) {
    tree_->setCurrentItem(e->node);
    tree_->scrollToItem(e->node);
  }
}

void BitmapExplorer::clicked(QTreeWidgetItem* item) {
  const int32_t key = keyOf(item);
  Entry* entry = key > 0 ? entryOf(key) : nullptr;
  if (entry) {
    lKeyResult = key;
    showPicture(key);
  } else {
    picture_->clearPicture();
    picture_->setProperty("key", 0);
  }
  enableCommands(entry);
  if (lastButton_ == Qt::RightButton) popup_->popup(QCursor::pos());
}

void BitmapExplorer::showPicture(int32_t key) {
  const QImage image = library_.read(key);
  picture_->setProperty("key", key);
  if (image.isNull()) {
    picture_->clearPicture();
    fail();
    ui().messageBox(services_.message(170), services_.caption(309), platform::ui::Buttons::Ok);
    return;
  }
  lWidth = image.width() + 2;
  lHeight = image.height() + 2;
  picture_->setPicture(image);
}

void BitmapExplorer::enableCommands(const Entry* shown) {
  const bool editable = shown && shown->entry.storedInDatabase;
  for (const char* key : {"editCLIP", "editOLE", "changeName"}) command(QString::fromLatin1(key))->setEnabled(editable);
  for (const char* key : {"changeKey", "deleteBMP"}) command(QString::fromLatin1(key))->setEnabled(shown != nullptr);
}

void BitmapExplorer::fail() { lKeyResult = -1; }

void BitmapExplorer::addFromFile() {
  QTreeWidgetItem* current = tree_->currentItem();
  if (!current) return;
  const QString proposal = keyOf(current) > 0 ? current->parent()->text(0) : current->parent() ? current->text(0) : QStringLiteral("Default");
  const std::optional<QString> file = ui().openFileName(services_.caption(300), QStringLiteral("BMP files (*.bmp)|*.bmp"));
  if (!file || file->isEmpty()) return;
  // The file is read before the group is asked for: one that cannot be read is told at once, with why.
  QString unreadable;
  const QImage image = readBitmapFile(*file, &unreadable);
  if (image.isNull()) {
    fail();
    ui().messageBox(services_.message(170) + QStringLiteral("\r\n") + unreadable, services_.caption(309), platform::ui::Buttons::Ok);
    return;
  }
  const QString group = pickGroup(this, groups_, proposal, services_.caption);
  if (group.isEmpty()) return;
  const QString name = splitPath(QString(*file).replace(u'/', u'\\')).baseName;
  int32_t key = -1;
  try {
    key = library_.write(image, name, group, store_.nextFreeKey());
  } catch (const platform::db::DbError& e) {
    fail();
    tellRefused(QStringLiteral("The picture was not added"), e, services_.caption(309));
    return;
  }
  if (key < 0) {
    fail();
    ui().messageBox(services_.message(170), services_.caption(309), platform::ui::Buttons::Ok);
    return;
  }
  // Listed as the library lists it until the explorer opens again: not editable yet.
  tree_->setCurrentItem(addNode({key, name, group, false}));
}

void BitmapExplorer::addFromLibrary() {
  const std::optional<QString> file = ui().openFileName(services_.caption(301), QStringLiteral("DLL files (*.dll)|*.dll"));
  if (!file || file->isEmpty()) return;
  QString unread;
  const QString resource = pickLibraryBitmap(this, *file, services_.caption, &unread);
  if (resource.isEmpty()) {
    if (!unread.isEmpty()) ui().messageBox(unread, services_.caption(309), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
    return;
  }
  // A resource that gives no whole picture is told at once, with why, and not indexed.
  QString broken;
  if (readDllBitmap(*file, resource, &broken).isNull()) {
    fail();
    ui().messageBox(services_.message(170) + QStringLiteral("\r\n") + broken, services_.caption(309),
                    platform::ui::Buttons::Ok);
    return;
  }
  const QString fileName = QFileInfo(*file).fileName();
  const QString group = fileName.left(fileName.size() - 4);
  try {
    const int32_t key = store_.nextFreeKey();
    store_.addLibraryRow(key, resource, group);
    tree_->setCurrentItem(addNode({key, resource, group, false}));
  } catch (const platform::db::DbError& e) {
    tellRefused(QStringLiteral("The picture was not added"), e, services_.caption(309));
  }
}

void BitmapExplorer::replaceFromClipboard() {
  const int32_t key = picture_->property("key").toInt();
  Entry* entry = entryOf(key);
  if (key <= 0 || !entry) return;
  const QImage image = QApplication::clipboard()->image();
  bool replaced = false;
  try {
    replaced = !image.isNull() && library_.update(key, image);
  } catch (const platform::db::DbError& e) {
    fail();
    tellRefused(QStringLiteral("The picture was not replaced"), e, services_.caption(309));
    return;
  }
  if (!replaced) {
    fail();
    ui().messageBox(QStringLiteral("The clipboard holds no picture that could replace %1.").arg(entry->entry.name),
                    services_.caption(309), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
    return;
  }
  showPicture(key);
}

void BitmapExplorer::replaceWithEditor() {
  const int32_t key = picture_->property("key").toInt();
  const Entry* entry = entryOf(key);
  if (key < 1 || !entry) return;
  const QImage picture = library_.read(key);
  if (picture.isNull()) {
    fail();
    ui().messageBox(services_.message(170), services_.caption(309), platform::ui::Buttons::Ok);
    return;
  }
  const QString editor = services_.settings ? services_.settings->getSetting(kApp, QStringLiteral("Settings"), QStringLiteral("PictureEditor"),
                                                                             QStringLiteral("kolourpaint"))
                                            : QStringLiteral("kolourpaint");
  editing_ = std::make_unique<PictureEditing>(PictureEditing::Callbacks{
      [this, key](const QImage& edited) { storeEdited(key, edited); }, [this] { setEditing(false); }});
  const QString why = editing_->start(editor, picture, entry->entry.name);
  if (!why.isEmpty()) {
    editing_.reset();
    ui().messageBox(why + QStringLiteral(".\nThe picture editor is the setting \"PictureEditor\" of section \"Settings\" (now \"%1\").").arg(editor),
                    services_.caption(309), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
    return;
  }
  setEditing(true);
}

void BitmapExplorer::storeEdited(int32_t key, const QImage& picture) {
  bool stored = false;
  try {
    stored = library_.update(key, picture);
  } catch (const platform::db::DbError& e) {
    fail();
    tellRefused(QStringLiteral("The picture was not replaced"), e, services_.caption(309));
    return;
  }
  if (!stored) {
    fail();
    ui().messageBox(services_.message(170), services_.caption(309), platform::ui::Buttons::Ok);
    return;
  }
  if (picture_->property("key").toInt() == key) showPicture(key);
}

void BitmapExplorer::setEditing(bool editing) {
  for (QWidget* w : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(toolbar_), static_cast<QWidget*>(picture_)}) w->setEnabled(!editing);
  popup_->setEnabled(!editing);
}

void BitmapExplorer::display(bool keys) {
  for (const Entry& e : entries_) e.node->setText(0, keys ? QString::number(e.entry.key) : e.entry.name);
  whatDisplay = keys ? QStringLiteral("Key") : QStringLiteral("Name");
}

void BitmapExplorer::changeKey() {
  const int32_t key = selectedKey();
  Entry* entry = entryOf(key);
  if (key <= 0 || !entry) return;
  QString answer = QString::number(key);
  while (true) {
    const std::optional<QString> typed = ui().inputBox(services_.caption(312), services_.caption(309), answer, window()->frameGeometry());
    if (!typed) return;
    answer = *typed;
    const int32_t newKey = static_cast<int32_t>(std::lround(answer.trimmed().toDouble()));
    if (newKey == 0) return;
    if (newKey == key) continue;
    // The index says why a key cannot be taken (below 1, or another picture's), before the
    // question comes again.
    try {
      store_.changeKey(key, newKey);
    } catch (const BitmapStoreError& e) {
      ui().messageBox(e.message(), services_.caption(309), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
      continue;
    } catch (const platform::db::DbError& e) {
      tellRefused(QStringLiteral("The key was not changed"), e, services_.caption(309));
      return;
    }
    entry->entry.key = newKey;
    entry->node->setData(0, Qt::UserRole, newKey);
    if (whatDisplay == QLatin1String("Key")) entry->node->setText(0, QString::number(newKey));
    clicked(entry->node);
    return;
  }
}

void BitmapExplorer::renameShown() {
  const int32_t key = selectedKey();
  Entry* entry = entryOf(key);
  if (key <= 0 || !entry) return;
  const std::optional<QString> name = ui().inputBox(services_.caption(313), services_.caption(309), entry->entry.name.trimmed(),
                                                           window()->frameGeometry());
  if (!name || name->isEmpty()) return;
  try {
    store_.rename(key, *name);
  } catch (const platform::db::DbError& e) {
    tellRefused(QStringLiteral("The name was not changed"), e, services_.caption(309));
    return;
  } catch (const BitmapStoreError& e) {
    ui().messageBox(e.message(), services_.caption(309), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
    return;
  }
  entry->entry.name = *name;
  if (whatDisplay == QLatin1String("Name")) entry->node->setText(0, *name);
}

void BitmapExplorer::deleteShown() {
  const int32_t key = selectedKey();
  Entry* entry = entryOf(key);
  if (key <= 0 || !entry) return;
  QString question = QStringLiteral("%1 %2 (%3)?").arg(services_.caption(308), QString::number(key), entry->entry.name);
  QStringList users;
  try {
    users = store_.rulesUsing(key);
  } catch (const platform::db::DbError& e) {
    tellRefused(QStringLiteral("The picture was not deleted"), e, services_.caption(309));
    return;
  }
  if (!users.isEmpty()) question += QStringLiteral("\r\nRules that show this picture: %1").arg(users.join(QStringLiteral(", ")));
  if (ui().messageBox(question, services_.caption(309), platform::ui::Buttons::YesNo, platform::ui::Icon::Question) !=
      platform::ui::MessageResult::Yes)
    return;
  try {
    store_.remove(key);
  } catch (const platform::db::DbError& e) {
    tellRefused(QStringLiteral("The picture was not deleted"), e, services_.caption(309));
    return;
  }
  if (lKeyResult == key) lKeyResult = lKeyStart;  // never hand back a deleted key
  {
    // The tree moves its current item when a node goes; that is no choice of the user's.
    const QSignalBlocker quiet(tree_);
    delete entry->node;
    tree_->setCurrentItem(nullptr);
  }
  entries_.removeIf([key](const Entry& e) { return e.entry.key == key; });
  picture_->clearPicture();
  picture_->setProperty("key", 0);
  enableCommands(nullptr);
}

int BitmapExplorer::exec() {
  load();
  const int result = QDialog::exec();
  saveGeometry();
  return result;
}

void BitmapExplorer::accept() {
  // A failed load or store, or a deleted key, never goes back to the opener.
  if (lKeyResult > 0 && entryOf(lKeyResult)) lKeyStart = lKeyResult;
  QDialog::accept();
}

void BitmapExplorer::saveGeometry() {
  if (!services_.settings || isMinimized()) return;
  const QRect g = geometry();
  const std::pair<const char*, int> values[] = {{"MainLeft", g.x()}, {"MainTop", g.y()}, {"MainWidth", g.width()}, {"MainHeight", g.height()}};
  try {
    for (const auto& [key, value] : values)
      services_.settings->saveSetting(kApp, QStringLiteral("Settings"), QString::fromLatin1(key), QString::number(value * kTwipsPerPixel));
  } catch (const platform::settings::SettingsError&) {
    // The window's place is a convenience; the pictures are already stored.
  }
}

QString pickGroup(QWidget* parent, QStringList& groups, const QString& proposal, const std::function<QString(int)>& caption, bool* isNew) {
  QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setObjectName("frmGroup");
  dialog.setWindowTitle(caption(311));
  auto* layout = new QVBoxLayout(&dialog);
  // The title bar may not show (or say little): the question stands in the box too.
  auto* prompt = new QLabel(caption(311), &dialog);
  prompt->setObjectName("lblGroup");
  layout->addWidget(prompt);
  auto* list = new QListWidget(&dialog);
  list->addItems(groups);
  auto* text = new QLineEdit(proposal, &dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(caption(61));
  buttons->button(QDialogButtonBox::Cancel)->setText(caption(62));
  layout->addWidget(list);
  layout->addWidget(text);
  layout->addWidget(buttons);
  QObject::connect(list, &QListWidget::itemClicked, text, [text](QListWidgetItem* item) { text->setText(item->text()); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (!text->text().trimmed().isEmpty()) dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QString typed = text->text().trimmed();
  for (const QString& g : groups)
    if (g.compare(typed, Qt::CaseInsensitive) == 0) {
      if (isNew) *isNew = false;
      return g;
    }
  groups.append(typed);
  if (isNew) *isNew = true;
  return typed;
}

QString pickLibraryBitmap(QWidget* parent, const QString& file, const std::function<QString(int)>& caption, QString* error) {
  const QStringList names = listDllBitmaps(file, error);
  if (names.isEmpty()) return {};
  QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setWindowTitle(caption(310));
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(caption(310), &dialog);
  prompt->setObjectName("lblResource");
  layout->addWidget(prompt);
  auto* list = new QListWidget(&dialog);
  list->addItems(names);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(caption(61));
  buttons->button(QDialogButtonBox::Cancel)->setText(caption(62));
  layout->addWidget(list);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (list->currentItem() && !list->currentItem()->text().trimmed().isEmpty()) dialog.accept();
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return {};
  return list->currentItem()->text().trimmed();
}

}  // namespace zelmo::bitmaps
