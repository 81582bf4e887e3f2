// The categories dialog.
#include "tarsel/edit/categories_dialog.h"

#include <QAction>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "common/cp1251.h"
#include "common/read_file.h"
#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/text_limits.h"

namespace tarsel {

namespace {

// Shows the category tree beside the list of roles not yet placed and lets the user rearrange
// both. The widgets themselves hold the working tree: setTree() fills them, tree() reads them
// back, and the free list is worked out anew from the tree after roles change. Menu actions,
// double clicks, drops and edits in place all end in TFcateg methods. The tree is handed to the
// save callback only in accept(), while a role renamed to a new name goes to the host base at
// once.
int levelOf(const QTreeWidgetItem* item) { return item && item->parent() ? 1 : 0; }

// What helps after the database refused the categories. Another program's hold ends, and then
// closing again stores them; a file moved or deleted while it was open is gone from its path for
// good, so only a new start opens a file there: the one now at the path when another took its
// place, or the program's file once it is put back when nothing lies there any more.
QString unsavedAdvice(const std::exception& e, const std::filesystem::path& file) {
  const QString keepOpen = QStringLiteral("Окно остаётся открытым: закройте его крестиком без сохранения.");
  const auto* db = dynamic_cast<const platform::db::DbError*>(&e);
  // The cast gives null for an exception of another type, which then gets the general advice to
  // try again.
  if (db && db->sqliteCode() == platform::db::kMovedFile) {
    std::error_code error;
    // The overload with an error code does not throw. If the check itself fails it returns false,
    // and the user gets the text for a missing file.
    if (std::filesystem::exists(file, error))
      return QStringLiteral("Категории не сохранены: в файл, который перемещён или удалён, их записать нельзя. Чтобы работать "
                            "с файлом, который теперь находится по этому пути, перезапустите программу. ") +
             keepOpen;
    return QStringLiteral("Категории не сохранены: файла базы данных по этому пути больше нет. Верните файл на место "
                          "(например, из резервной копии) и перезапустите программу. ") +
           keepOpen;
  }
  return QStringLiteral("Категории не сохранены. Окно остаётся открытым: нажмите «Закрыть» ещё раз, когда база освободится, "
                        "или закройте окно крестиком без сохранения.");
}

// Double click is not among these triggers, because on a role it takes the node out of the tree.
constexpr auto kEditInPlace = QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
// The text a node had before an edit in place.
constexpr int kTextBefore = Qt::UserRole;

// The tree control: a node dropped on the label of another node of its level goes in front of it.
// A click on a category lets the tree edit in place, a click on a role makes it read-only; moving
// with the keyboard keeps the state, so a role reached that way can be renamed.
class CategoryTreeWidget : public QTreeWidget {
 public:
  CategoryTreeWidget(TFcateg* dialog, QWidget* parent) : QTreeWidget(parent), dialog_(dialog) {
    setHeaderHidden(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setEditTriggers(kEditInPlace);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (const QTreeWidgetItem* item = itemAt(event->position().toPoint()))
      setEditTriggers(levelOf(item) == 0 ? kEditInPlace : QAbstractItemView::NoEditTriggers);
    QTreeWidget::mousePressEvent(event);
  }

  void dropEvent(QDropEvent* event) override {
    QTreeWidgetItem* node = currentItem();
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The press that began the drag made the dragged node current, so currentItem() is the node to
    // move. The base dropEvent is not called; moveBefore does the whole move, and does nothing
    // when the target is missing or of the other level.
    platform::ui::guarded([&] { dialog_->moveBefore(node, target); });
    // After a drag that ends as a move, the Qt view removes the dragged rows itself. The node
    // already sits in its new place, so reporting MoveAction here would delete it.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
  }

 private:
  TFcateg* dialog_;
};

// What refuses a node longer than its column of categs holds (CATEG for a category, ROLE for a
// role), naming the limit; empty when it fits.
QString overlongCategoryNode(const CategoryNode& node, const QHash<QString, int>& lengths) {
  const bool category = node.level == 0;
  const int limit = lengths.value(QString::fromLatin1(category ? "CATEG" : "ROLE"));
  // A column with no entry in lengths gives 0 and is not checked. With a limit of 50, a text of 50
  // characters passes and one of 51 is refused.
  if (limit <= 0 || node.text.size() <= limit) return {};
  return overlongTextMessage(category ? QStringLiteral("Категория") : QStringLiteral("Назначение"), limit, node.text);
}

QTreeWidgetItem* categoryItem(const QString& text) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
  // nodeRenamed compares against this text. It is set before the item joins a tree, so no
  // itemChanged signal comes from it.
  item->setData(0, kTextBefore, text);
  return item;
}

QTreeWidgetItem* roleItem(const QString& text) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  // Clearing the drop flag keeps a role from taking children, which holds the tree to two levels.
  item->setFlags((item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
  item->setData(0, kTextBefore, text);
  return item;
}

}  // namespace

TFcateg::TFcateg(platform::db::Connection& own, QStringList roleNames, QString templateFile,
                 platform::db::Connection* hostBase, QWidget* parent)
    : QDialog(parent),
      own_(own),
      roleNames_(std::move(roleNames)),
      templateFile_(std::move(templateFile)),
      hostBase_(hostBase) {
  setWindowTitle(QStringLiteral(" Категории"));
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  TreeView1 = new CategoryTreeWidget(this, this);
  ListBox1 = new QListWidget(this);
  lists->addWidget(TreeView1, 3);
  lists->addWidget(ListBox1, 2);
  layout->addLayout(lists);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  close->setObjectName(QStringLiteral("Bclose"));
  // The button goes through accept(), which stores a changed tree. The close box and Escape go
  // through reject() and store nothing.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  popup = new QMenu(this);
  PIaddcat = popup->addAction(QStringLiteral("Добавить категорию"));
  N1 = popup->addAction(QStringLiteral("Раскрыть все"));
  PIgetModel = popup->addAction(QStringLiteral("Загрузить из модели"));
  N4 = popup->addAction(QStringLiteral("Загрузить шаблон"));
  PIdef = popup->addAction(QStringLiteral("Сохранить как шаблон"));
  PIdel = popup->addAction(QStringLiteral("Удалить "));
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    updatePopup();
    popup->popup(TreeView1->viewport()->mapToGlobal(at));
  });
  // Wraps a method without arguments in platform::ui::guarded, so that the menu actions share one
  // way of dealing with exceptions.
  const auto guardedSlot = [this](void (TFcateg::*step)()) {
    return [this, step] { platform::ui::guarded([this, step] { (this->*step)(); }); };
  };
  connect(PIaddcat, &QAction::triggered, this, guardedSlot(&TFcateg::PIaddcatClick));
  connect(N1, &QAction::triggered, TreeView1, &QTreeWidget::expandAll);
  connect(PIgetModel, &QAction::triggered, this, guardedSlot(&TFcateg::LoadCategories));
  connect(N4, &QAction::triggered, this, guardedSlot(&TFcateg::N4Click));
  connect(PIdef, &QAction::triggered, this, guardedSlot(&TFcateg::PIdefClick));
  connect(PIdel, &QAction::triggered, this, guardedSlot(&TFcateg::PIdelClick));
  connect(ListBox1, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { platform::ui::guarded([&] { placeFreeRole(item->text()); }); });
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
    if (levelOf(node) == 1) platform::ui::guarded([&] { freeRoleNode(node); });
  });
  // itemChanged comes for any change of an item's data, not only its text, so nodeRenamed has to
  // find out for itself whether there was a rename.
  connect(TreeView1, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* node) { platform::ui::guarded([&] { nodeRenamed(node); }); });

  textLengths_ = declaredTextLengths(own_, QStringLiteral("categs"));
  LoadCategories();
  // The snapshot is read back from the widgets, so changed() compares two trees built the same
  // way. Loading from the model or from a template later does not renew it, so such a load counts
  // as a change if the result differs.
  loaded_ = tree();
  if (TreeView1->topLevelItemCount() > 0) TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

CategoryTree TFcateg::tree() const {
  CategoryTree out;
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* category = TreeView1->topLevelItem(i);
    out.push_back({category->text(0), 0});
    for (int j = 0; j < category->childCount(); ++j) out.push_back({category->child(j)->text(0), 1});
  }
  return out;
}

void TFcateg::setTree(const CategoryTree& tree) {
  TreeView1->clear();
  QTreeWidgetItem* category = nullptr;
  for (const CategoryNode& n : tree) {
    // A role that comes before any category has no parent to go under, so it becomes a category
    // itself.
    if (n.level == 0 || !category) {
      category = categoryItem(n.text);
      TreeView1->addTopLevelItem(category);
    } else {
      category->addChild(roleItem(n.text));
    }
  }
  // The tree is not left empty: updatePopup enables the menu actions only with a current node, and
  // placeFreeRole needs one too.
  if (TreeView1->topLevelItemCount() == 0) TreeView1->addTopLevelItem(categoryItem(QString::fromUtf8(kOtherCategory)));
  TreeView1->expandAll();
  refreshFreeList();
}

void TFcateg::refreshFreeList() {
  ListBox1->clear();
  ListBox1->addItems(freeRoles(roleNames_, tree()));
}

void TFcateg::nodeRenamed(QTreeWidgetItem* node) {
  const QString text = node->text(0), before = node->data(0, kTextBefore).toString();
  // Also ends the nested calls made from here: putting the old text back and storing the new one
  // both raise itemChanged again, and each time the two texts are already equal.
  if (text == before) return;
  if (const QString overlong = overlongCategoryNode({text, levelOf(node)}, textLengths_); !overlong.isEmpty()) {
    node->setText(0, before);
    ShowInfo(overlong + QStringLiteral("\nИзменение не сохранено."));
    return;
  }
  // Must follow the length check, since the refusal above needs the old text to put back.
  node->setData(0, kTextBefore, text);
  if (levelOf(node) != 1) return;
  // Without a host base, or when the name is already known, the rename stays in the tree alone.
  if (hostBase_ && !roleNames_.contains(text)) {
    const QString key = appendModelRole(*hostBase_, text);
    if (!key.isEmpty()) {
      roleNames_ << text;
      // Kept in the form "@8=name", the same one roleLists splits at the first "=".
      addedRoles_ << key + QLatin1Char('=') + text;
    }
  }
  refreshFreeList();  // the old name is free again
}

void TFcateg::LoadCategories() { setTree(loadCategoryTree(own_)); }

void TFcateg::updatePopup() {
  QTreeWidgetItem* node = TreeView1->currentItem();
  for (QAction* a : {PIaddcat, N1, PIgetModel, N4, PIdef}) a->setEnabled(node != nullptr);
  // Only a node without children can be deleted, that is a role or an empty category.
  PIdel->setEnabled(node && node->childCount() == 0);
}

void TFcateg::PIaddcatClick() {
  QTreeWidgetItem* category = categoryItem(QStringLiteral("???"));
  TreeView1->addTopLevelItem(category);
  TreeView1->setCurrentItem(category);
}

void TFcateg::PIdelClick() {
  QTreeWidgetItem* node = TreeView1->currentItem();
  if (!node || node->childCount() > 0) return;
  // A role goes through freeRoleNode so that the free list is refreshed. An empty category holds
  // no role, so deleting it leaves that list as it is.
  if (levelOf(node) == 1) return freeRoleNode(node);
  delete node;
}

void TFcateg::placeFreeRole(const QString& role) {
  QTreeWidgetItem* selected = TreeView1->currentItem();
  if (!selected) return;
  QTreeWidgetItem* node = roleItem(role);
  if (levelOf(selected) == 1) {
    QTreeWidgetItem* category = selected->parent();
    // The new role takes the index of the selected one and pushes it down: with roles a, b and b
    // selected, placing c gives a, c, b.
    category->insertChild(category->indexOfChild(selected), node);
  } else {
    selected->addChild(node);
    selected->setExpanded(true);
  }
  TreeView1->setCurrentItem(node);
  // Clears the list and with it the item that was double clicked. That is harmless to role, which
  // is a copy of the item's text.
  refreshFreeList();
}

void TFcateg::freeRoleNode(QTreeWidgetItem* node) {
  if (levelOf(node) != 1) return;
  // Deleting a QTreeWidgetItem also takes it out of its parent. The pointer must not be used after
  // this.
  delete node;
  refreshFreeList();
}

bool TFcateg::moveBefore(QTreeWidgetItem* node, QTreeWidgetItem* target) {
  if (!node || !target || node == target || levelOf(node) != levelOf(target)) return false;
  if (levelOf(node) == 0) {
    // Taking an item out of the tree loses its expanded state, so it is noted here and set again
    // after the insertion.
    const bool expanded = node->isExpanded();
    TreeView1->takeTopLevelItem(TreeView1->indexOfTopLevelItem(node));
    // The target's index is looked up after the node has been taken out. Moving A before C in A,
    // B, C leaves B, C with C at 1, which gives B, A, C; the earlier index 2 would put A behind C.
    TreeView1->insertTopLevelItem(TreeView1->indexOfTopLevelItem(target), node);
    node->setExpanded(expanded);
  } else {
    node->parent()->removeChild(node);
    // The same order matters within one category, where removing the node can shift the target up
    // by one. Across categories the role simply changes parent.
    target->parent()->insertChild(target->parent()->indexOfChild(target), node);
  }
  TreeView1->setCurrentItem(node);
  return true;
}

void TFcateg::accept() {
  // With no save callback set, or with an unchanged tree, the dialog closes without writing.
  if (save && changed()) {
    // A template may bring names longer than categs holds.
    for (const CategoryNode& node : tree()) {
      // All nodes are checked before save is called, so an overlong name stops the closing with
      // nothing stored and the tree still on screen.
      if (const QString overlong = overlongCategoryNode(node, textLengths_); !overlong.isEmpty()) {
        ShowInfo(overlong + QStringLiteral("\nКатегории не сохранены. Сократите название и закройте окно снова."));
        return;
      }
    }
    try {
      save(tree());
    } catch (const std::exception& e) {
      // Closing runs from Qt's event handling (the button, Enter), which must see no exception.
      ShowInfo(errorText(e) + QLatin1Char('\n') + unsavedAdvice(e, own_.file()));
      return;
    }
    // Reached only when save returned normally; from here changed() is false until the next edit.
    loaded_ = tree();
  }
  QDialog::accept();
}

void TFcateg::PIdefClick() { common::cp1251::writeText(templateFile_.toStdString(), common::cp1251::decode(categoryTemplate(tree()))); }

void TFcateg::N4Click() {
  common::ReadFailure failure;
  const std::optional<QByteArray> bytes = common::readRegularFile(templateFile_, &failure);
  // A file that can't be read leaves the present tree untouched.
  if (!bytes) {
    ShowInfo(QStringLiteral("Не удалось прочитать шаблон %1: %2").arg(templateFile_, failure.reasonRu()));
    return;
  }
  const ParsedTemplate parsed = parseCategoryTemplate(*bytes);
  // The nodes read before a bad line replace the tree even when there is an error, which is shown
  // afterwards. An empty template gives the category "Прочее" alone.
  setTree(parsed.tree);
  if (!parsed.error.isEmpty()) ShowInfo(parsed.error);
}

}  // namespace tarsel
