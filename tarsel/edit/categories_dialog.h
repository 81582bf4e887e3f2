// TFcateg, " Категории": roles arranged into construction categories as a two-level tree, the
// free roles beside it, and the template file.
#pragma once

#include <QDialog>
#include <QHash>

#include <functional>

#include "tarsel/edit/categories.h"

class QAction;
class QListWidget;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarsel {

class TFcateg : public QDialog {
  Q_OBJECT
 public:
  // roleNames: the run names of the host's roles; templateFile the path of "categ_def.txt";
  // hostBase the host database whose ModelRole takes the roles named anew in the tree.
  TFcateg(platform::db::Connection& own, QStringList roleNames, QString templateFile,
          platform::db::Connection* hostBase = nullptr, QWidget* parent = nullptr);

  QTreeWidget* TreeView1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QMenu* popup = nullptr;
  QAction* PIaddcat = nullptr;   // "Добавить категорию"
  QAction* N1 = nullptr;         // "Раскрыть все"
  QAction* PIgetModel = nullptr; // "Загрузить из модели"
  QAction* N4 = nullptr;         // "Загрузить шаблон"
  QAction* PIdef = nullptr;      // "Сохранить как шаблон"
  QAction* PIdel = nullptr;      // "Удалить "

  // The tree as the dialog shows it.
  CategoryTree tree() const;
  void setTree(const CategoryTree& tree);
  // True when the tree differs from the one loaded.
  bool changed() const { return tree() != loaded_; }

  // Fills the free list and the tree from categs (at opening and "Загрузить из модели").
  void LoadCategories();
  void PIaddcatClick();
  void PIdelClick();
  void N4Click();
  void PIdefClick();
  // Double click on a free role: placed before the selected role, or last in the selected
  // category.
  void placeFreeRole(const QString& role);
  // Double click on a role node: it goes back to the free list.
  void freeRoleNode(QTreeWidgetItem* node);
  // Moves a node in front of another of the same level (the drag and drop); false otherwise.
  bool moveBefore(QTreeWidgetItem* node, QTreeWidgetItem* target);
  // The roles appended to ModelRole while the dialog was open, as "key=runname".
  const QStringList& addedRoles() const { return addedRoles_; }
  // Stores a changed tree when the dialog is closed with "Закрыть". When the database refuses
  // it, a box says why and the dialog stays open with the user's tree, to try again.
  std::function<void(const CategoryTree&)> save;
  void accept() override;

 private:
  void refreshFreeList();
  // A node's text changed in place: one longer than its column is refused and put back; a role
  // of a new name joins the host's roles.
  void nodeRenamed(QTreeWidgetItem* node);
  void updatePopup();

  platform::db::Connection& own_;
  QStringList roleNames_;
  QString templateFile_;
  platform::db::Connection* hostBase_;
  QStringList addedRoles_;
  CategoryTree loaded_;
  QHash<QString, int> textLengths_;  // of categs's columns
};

}  // namespace tarsel
