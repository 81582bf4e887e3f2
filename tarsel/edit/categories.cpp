// Construction categories.
#include "tarsel/edit/categories.h"

#include "common/cp1251.h"
#include "platform/db/db.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace tarsel {

namespace {
// Moves construction categories between three forms: the node list, a Windows-1251 template text
// and the rows of table categs. In the list a level 0 node is followed by its level 1 roles.
// Loading gathers rows by category text into that shape, and rebuilding walks it with the last
// category seen and writes one row per matched role. The functions share no state, so the caller
// passes in the tree, the connection and the host's role lists.
bool beginsCyrillic(const QString& name) {
  if (name.isEmpty()) return false;
  const char16_t c = name.front().unicode();
  return c >= u'А' && c <= u'я';  // Windows-1251 codes C0 to FF
}
}  // namespace

QStringList freeRoles(const QStringList& runNames, const CategoryTree& tree) {
  QStringList placed;
  for (const CategoryNode& n : tree)
    if (n.level == 1) placed << n.text;
  QStringList out;
  // Names are compared exactly, and the last test keeps a run name the host lists twice from
  // appearing twice.
  for (const QString& name : runNames)
    if (beginsCyrillic(name) && name != QStringLiteral("Нет") && !placed.contains(name) && !out.contains(name)) out << name;
  std::sort(out.begin(), out.end());
  return out;
}

ParsedTemplate parseCategoryTemplate(const QByteArray& bytes) {
  ParsedTemplate out;
  const QString text = common::cp1251::decode(bytes);
  int previous = -1, lineNumber = 0;
  // Blank lines are skipped but still counted, so the number in an error matches the file. The
  // empty piece after a final CR LF falls out the same way.
  for (QString line : text.split(QLatin1Char('\n'))) {
    ++lineNumber;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    int level = 0;
    while (level < line.size() && (line[level] == QLatin1Char('\t') || line[level] == QLatin1Char(' '))) ++level;
    const QString name = line.mid(level).trimmed();
    if (name.isEmpty()) continue;
    if (previous < 0) level = 0;  // the first line is always a category
    // After a category (previous 0) a line with two TABs has level 2, which is over 1, so reading
    // stops and the nodes before it are returned with the error.
    if (level > previous + 1 || level > 1) {
      out.error = QStringLiteral("Строка %1 шаблона \"%2\" не подходит к дереву категорий: уровень %3 после уровня %4")
                      .arg(lineNumber)
                      .arg(name)
                      .arg(level)
                      .arg(previous);
      return out;
    }
    out.tree.push_back({name, level});
    previous = level;
  }
  return out;
}

QByteArray categoryTemplate(const CategoryTree& tree) {
  QString text;
  for (const CategoryNode& n : tree) text += QString(n.level, QLatin1Char('\t')) + n.text + QStringLiteral("\r\n");
  return common::cp1251::encode(text);
}

CategoryTree loadCategoryTree(platform::db::Connection& own) {
  CategoryTree tree;
  platform::db::Recordset rs(own, QStringLiteral("SELECT KEYY, CATEG, ROLE FROM categs ORDER BY rowid"));
  QStringList categories;
  // Roles gather under their category in the order the categories first appear.
  std::vector<CategoryTree> roles;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    const QString category = rs.text(QStringLiteral("CATEG"));
    if (category.isEmpty()) continue;
    // The position in categories is also the position in roles. Rows (A, r1), (B, r2), (A, r3)
    // come out as A, r1, r3, B, r2.
    qsizetype at = categories.indexOf(category);
    if (at < 0) {
      categories << category;
      roles.emplace_back();
      at = categories.size() - 1;
    }
    // A row with an empty ROLE still brings its category into the tree, just without a child.
    if (!rs.text(QStringLiteral("ROLE")).isEmpty()) roles[size_t(at)].push_back({rs.text(QStringLiteral("ROLE")), 1});
  }
  for (qsizetype i = 0; i < categories.size(); ++i) {
    tree.push_back({categories[i], 0});
    tree.insert(tree.end(), roles[size_t(i)].begin(), roles[size_t(i)].end());
  }
  if (tree.empty()) tree.push_back({QString::fromUtf8(kOtherCategory), 0});
  return tree;
}

QStringList rebuildCategs(platform::db::Connection& own, const CategoryTree& tree, const QStringList& roleKeys,
                          const QStringList& roleNames) {
  QStringList skipped;
  platform::db::Transaction transaction(own);
  own.execute(QStringLiteral("DELETE FROM categs"));
  own.execute(QStringLiteral("INSERT INTO categs (KEYY, CATEG, ROLE) VALUES ('-', '', '')"));
  QString category;
  for (const CategoryNode& n : tree) {
    if (n.level == 0) {
      category = n.text;
      continue;
    }
    const qsizetype at = roleNames.indexOf(n.text);
    // roleKeys and roleNames run in parallel, so the index of the name picks the key; for a
    // repeated name the first one counts.
    if (at < 0 || at >= roleKeys.size()) {
      skipped << n.text;
      continue;
    }
    own.execute(QStringLiteral("INSERT INTO categs (KEYY, CATEG, ROLE) VALUES (?, ?, ?)"), {roleKeys[at], category, n.text});
  }
  transaction.commit();
  return skipped;
}

QString appendModelRole(platform::db::Connection& base, const QString& runName) {
  if (runName == QLatin1String("???")) return {};
  const QString table = platform::db::quoteIdentifier(base.requireTable(QStringLiteral("ModelRole")));
  int largest = 0;
  bool known = false;
  platform::db::Recordset rs(base, QStringLiteral("SELECT Key, RunName FROM %1").arg(table));
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    if (rs.text(QStringLiteral("RunName")) == runName) known = true;
    const QString key = rs.text(QStringLiteral("Key"));
    bool number = false;
    // A key such as "@x" or "K1" leaves number false and is passed over. Keys "@2", "@7" and "K1"
    // give "@8".
    const int n = key.startsWith(QLatin1Char('@')) ? key.mid(1).toInt(&number) : 0;
    if (number) largest = std::max(largest, n);
  }
  if (known) return {};
  const QString key = QLatin1Char('@') + QString::number(largest + 1);
  base.execute(QStringLiteral("INSERT INTO %1 (Key, RunName) VALUES (?, ?)").arg(table), {key, runName});
  return key;
}

}  // namespace tarsel
