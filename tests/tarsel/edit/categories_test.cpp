// Construction categories: the template parser and writer, the free roles, the change check
// that compares the tree itself, the rebuild of categs, and the dialog's editing.
#include "tarsel/edit/categories.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include "common/cp1251.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/edit/categories_dialog.h"
#include "tests/support/sample_installation.h"

using namespace tarsel;

namespace {
QString shown(const CategoryTree& tree) {
  QStringList lines;
  for (const CategoryNode& n : tree) lines << QString(n.level, '>') + n.text;
  return lines.join('|');
}
}  // namespace

TEST(TarselCategories, TemplateLines) {
  struct Case {
    const char* text;
    const char* tree;
    bool error;
  };
  const Case cases[] = {
      {"Балки\r\n\tБалка\r\n\tПрогон\r\nКолонны\r\n\tКолонна\r\n", "Балки|>Балка|>Прогон|Колонны|>Колонна", false},
      {"Балки\n Балка\n\n", "Балки|>Балка", false},              // LF, a blank, an empty line
      {"\tБалка\r\n\tПрогон\r\n", "Балка|>Прогон", false},         // a role first becomes a category
      {"Балки\r\n\tБалка\r\n\t\tЛишняя\r\nКолонны\r\n", "Балки|>Балка", true},  // too deep: stops there
  };
  for (const Case& c : cases) {
    const ParsedTemplate parsed = parseCategoryTemplate(common::cp1251::encode(QString::fromUtf8(c.text)));
    EXPECT_EQ(shown(parsed.tree), c.tree) << c.text;
    EXPECT_EQ(!parsed.error.isEmpty(), c.error) << c.text;
  }
  const CategoryTree tree = {{"Балки", 0}, {"Балка", 1}, {"Прочее", 0}};
  const QByteArray bytes = categoryTemplate(tree);
  EXPECT_EQ(bytes, common::cp1251::encode("Балки\r\n\tБалка\r\nПрочее\r\n"));
  EXPECT_EQ(parseCategoryTemplate(bytes).tree, tree);
}

TEST(TarselCategories, FreeRolesAndChangeCheck) {
  const QStringList names = {"Нет", "Колонна", "Балка", "Beam", "Ёлка", "ригель", "Балка", "Прогон"};
  EXPECT_EQ(freeRoles(names, {{"Балки", 0}, {"Прогон", 1}}), (QStringList{"Балка", "Колонна", "ригель"}));
  // Moving a role before a role of another category with a name of the same length is a change.
  const CategoryTree before = {{"Балки", 0}, {"Балка", 1}, {"Фермы", 0}, {"Пояс", 1}};
  const CategoryTree after = {{"Балки", 0}, {"Фермы", 0}, {"Балка", 1}, {"Пояс", 1}};
  EXPECT_NE(before, after);
}

TEST(TarselCategories, RebuildAndDialog) {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  platform::db::Connection own(QString::fromStdString((sample.hostRoot() / "Tavrina/Data/vorek.mdb").string()));
  const QStringList keys = {"None", "Beam", "Purlin", "Column"}, names = {"Нет", "Балка", "Прогон", "Колонна"};

  const QStringList skipped =
      rebuildCategs(own, {{"Балки", 0}, {"Балка", 1}, {"Прогон", 1}, {"Прочее", 0}, {"Нечто", 1}}, keys, names);
  EXPECT_EQ(skipped, QStringList{"Нечто"});
  EXPECT_EQ(own.scalar("SELECT group_concat(KEYY || '/' || CATEG || '/' || ROLE, ';') FROM categs").toString(),
            "-//;Beam/Балки/Балка;Purlin/Балки/Прогон");
  EXPECT_EQ(shown(loadCategoryTree(own)), "Балки|>Балка|>Прогон");

  const QString templateFile = QString::fromStdString((sample.hostRoot() / "Tavrina/Support/categ_def.txt").string());
  TFcateg dialog(own, names, templateFile);
  EXPECT_FALSE(dialog.changed());
  EXPECT_EQ(dialog.ListBox1->count(), 1);  // Колонна
  // Renaming a category and back is no change.
  QTreeWidgetItem* beams = dialog.TreeView1->topLevelItem(0);
  beams->setText(0, "Балки2");
  EXPECT_TRUE(dialog.changed());
  beams->setText(0, "Балки");
  EXPECT_FALSE(dialog.changed());

  dialog.PIaddcatClick();
  QTreeWidgetItem* added = dialog.TreeView1->topLevelItem(1);
  EXPECT_EQ(added->text(0), "???");
  dialog.placeFreeRole("Колонна");  // the new category is selected: the role goes last into it
  EXPECT_EQ(shown(dialog.tree()), "Балки|>Балка|>Прогон|???|>Колонна");
  EXPECT_EQ(dialog.ListBox1->count(), 0);
  // A role dragged onto a role of another category moves in front of it; a category onto a role does not move.
  EXPECT_TRUE(dialog.moveBefore(beams->child(0), added->child(0)));
  EXPECT_FALSE(dialog.moveBefore(added, beams->child(0)));
  EXPECT_EQ(shown(dialog.tree()), "Балки|>Прогон|???|>Балка|>Колонна");
  dialog.freeRoleNode(added->child(0));
  EXPECT_EQ(dialog.ListBox1->item(0)->text(), "Балка");

  dialog.PIdefClick();
  EXPECT_EQ(common::cp1251::readLines(templateFile.toStdString()), (QStringList{"Балки", "\tПрогон", "???", "\tКолонна"}));
  dialog.LoadCategories();
  EXPECT_EQ(shown(dialog.tree()), "Балки|>Балка|>Прогон");
  dialog.N4Click();
  EXPECT_EQ(shown(dialog.tree()), "Балки|>Прогон|???|>Колонна");
  EXPECT_TRUE(ui.shown().empty());
}

TEST(TarselCategories, RoleRenamedInPlaceJoinsTheHostsRoles) {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi::install();
  platform::db::Connection own(QString::fromStdString((sample.hostRoot() / "Tavrina/Data/vorek.mdb").string()));
  platform::db::Connection base(QString::fromStdString((sample.hostRoot() / "Tavrina/Data/MirelBase.mdb").string()));
  base.execute("INSERT INTO ModelRole (Key, RunName) VALUES ('@4', 'Тяж'), ('@x', 'Стойка')");
  const QStringList keys = {"None", "Beam", "Purlin"}, names = {"Нет", "Балка", "Прогон"};
  rebuildCategs(own, {{"Балки", 0}, {"Балка", 1}, {"Прогон", 1}}, keys, names);
  TFcateg dialog(own, names, QString::fromStdString((sample.hostRoot() / "Tavrina/Support/categ_def.txt").string()), &base);
  dialog.show();
  QTreeWidget& tree = *dialog.TreeView1;
  const auto renameWithKeyboard = [&](const QString& text) {
    QTest::keyClick(&tree, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(tree.indexWidget(tree.currentIndex()));
    if (!editor) return false;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits after the key
    return true;
  };
  // The first category is selected at opening; the arrow key reaches its first role.
  tree.setFocus();
  QTest::keyClick(&tree, Qt::Key_Down);
  ASSERT_EQ(tree.currentItem()->text(0), "Балка");
  ASSERT_TRUE(renameWithKeyboard("Затяжка"));
  EXPECT_EQ(shown(dialog.tree()), "Балки|>Затяжка|>Прогон");
  EXPECT_EQ(dialog.addedRoles(), QStringList{"@5=Затяжка"});
  EXPECT_EQ(base.scalar("SELECT Key FROM ModelRole WHERE RunName = 'Затяжка'").toString(), "@5");
  EXPECT_EQ(dialog.ListBox1->item(0)->text(), "Балка");  // the old name is free again
  // A known name or the placeholder adds no row.
  ASSERT_TRUE(renameWithKeyboard("Прогон"));
  ASSERT_TRUE(renameWithKeyboard("???"));
  EXPECT_EQ(base.scalar("SELECT count(*) FROM ModelRole WHERE Key LIKE '@%'").toInt(), 3);
  // A click on a role makes the tree read-only; a click on a category lets it edit again.
  const auto click = [&](QTreeWidgetItem* item) {
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
  };
  click(tree.topLevelItem(0)->child(1));
  EXPECT_FALSE(renameWithKeyboard("Подкос"));
  click(tree.topLevelItem(0));
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_TRUE(renameWithKeyboard("Подкос"));
  EXPECT_EQ(dialog.addedRoles(), (QStringList{"@5=Затяжка", "@6=Подкос"}));
}

// A name longer than its column of categs holds is refused with the limit and nothing is
// written: typed in place, it is put back at once (a role's name never reaches the host's
// roles); brought by a template, it keeps the dialog from closing. A name of the full length is
// stored.
TEST(TarselCategories, ANameLongerThanItsColumnIsRefusedWithTheLimit) {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  platform::db::Connection own(QString::fromStdString((sample.hostRoot() / "Tavrina/Data/vorek.mdb").string()));
  platform::db::Connection base(QString::fromStdString((sample.hostRoot() / "Tavrina/Data/MirelBase.mdb").string()));
  const QStringList keys = {"None", "Beam"}, names = {"Нет", "Балка"};
  rebuildCategs(own, {{"Балки", 0}, {"Балка", 1}}, keys, names);
  const auto stored = [&] {
    return own.scalar("SELECT group_concat(KEYY || '/' || CATEG || '/' || ROLE, ';') FROM categs").toString();
  };
  const QString before = stored();
  const int hostRoles = base.scalar("SELECT count(*) FROM ModelRole").toInt();
  TFcateg dialog(own, names, QString::fromStdString((sample.hostRoot() / "Tavrina/Support/categ_def.txt").string()),
                 &base);
  int saves = 0;
  dialog.save = [&](const CategoryTree& tree) {
    ++saves;
    rebuildCategs(own, tree, keys, names);
  };

  const struct {
    QTreeWidgetItem* node;
    QString text, told;
  } typed[] = {
      {dialog.TreeView1->topLevelItem(0), QString(148, QChar(u'К')),
       "Поле \"Категория\" вмещает не более 100 символов"},
      {dialog.TreeView1->topLevelItem(0)->child(0), QString(51, QChar(u'Р')),
       "Поле \"Назначение\" вмещает не более 50 символов"},
  };
  for (const auto& t : typed) {
    ui.clear();
    const QString was = t.node->text(0);
    t.node->setText(0, t.text);
    EXPECT_EQ(t.node->text(0), was);
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_TRUE(ui.shown()[0].text.startsWith(t.told)) << ui.shown()[0].text.toStdString();
  }
  EXPECT_FALSE(dialog.changed());
  EXPECT_EQ(base.scalar("SELECT count(*) FROM ModelRole").toInt(), hostRoles);

  ui.clear();
  dialog.setTree({{QString(148, QChar(u'К')), 0}, {"Балка", 1}});
  dialog.accept();
  EXPECT_EQ(saves, 0);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.startsWith("Поле \"Категория\" вмещает не более 100 символов"))
      << ui.shown()[0].text.toStdString();
  EXPECT_EQ(stored(), before);

  dialog.setTree({{QString(100, QChar(u'К')), 0}, {"Балка", 1}});
  dialog.accept();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(stored(), "-//;Beam/" + QString(100, QChar(u'К')) + "/Балка");
}
