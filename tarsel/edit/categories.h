// Construction categories without a window: the tree as a list of nodes in order, the free
// roles beside it, the template file "categ_def.txt", and the rebuild of own table categs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform::db {
class Connection;
}

namespace tarsel {

inline constexpr const char* kCategoryTemplateFile = "categ_def.txt";
inline constexpr const char* kOtherCategory = "Прочее";

// One node of the two-level tree: a category (level 0) or a role of the category above (1).
struct CategoryNode {
  QString text;
  int level = 0;
  bool operator==(const CategoryNode&) const = default;
};
// The tree in its order; two trees are the same exactly when their nodes are.
using CategoryTree = std::vector<CategoryNode>;

// The roles that can still be placed: run names beginning with a Cyrillic letter, sorted,
// without "Нет" and without the roles of the tree.
QStringList freeRoles(const QStringList& runNames, const CategoryTree& tree);

struct ParsedTemplate {
  CategoryTree tree;  // the nodes read (up to a bad line)
  QString error;      // empty when every line fitted
};
// Reads a template: Windows-1251 lines, one node each, its level counted by leading TABs or
// blanks; the first line is always a category, a line may go at most one level deeper than the
// one before it, and no deeper than a role.
ParsedTemplate parseCategoryTemplate(const QByteArray& bytes);
// Writes the tree: a TAB per level before each text, CR LF after it, in Windows-1251.
QByteArray categoryTemplate(const CategoryTree& tree);

// The tree kept in categs (rows after "-", in table order); "Прочее" alone when none.
CategoryTree loadCategoryTree(platform::db::Connection& own);

// Rebuilds categs from the tree in one transaction: the row "-", then (role key, category,
// role) per role node. Returns the role nodes left out because no role of the host has their
// name.
QStringList rebuildCategs(platform::db::Connection& own, const CategoryTree& tree, const QStringList& roleKeys,
                          const QStringList& roleNames);

// A role node renamed in place to runName: when the host has no role of that name (and the name
// is not the placeholder "???"), appends one to ModelRole with the key "@" and one more than the
// largest number after "@" among the keys (taken as 0 when none, so the first is "@1"). Returns
// the new key, empty when none was added.
QString appendModelRole(platform::db::Connection& base, const QString& runName);

}  // namespace tarsel
