// The selection lists of export and the choices of import.
#include "zelmo/exchange/export_selection.h"
#include "zelmo/exchange/import_choice.h"
#include "zelmo/exchange/import_rules_model.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelmo::exchange {
namespace {

TEST(FindByPrefix, LongestSharedBeginningWins) {
  const QStringList items{"Alpha", "Beta", "Betamax"};
  const struct {
    QString text;
    int found;
  } cases[] = {{"bex", 1}, {"BETAM", 2}, {"x", -1}, {"", -1}, {"al", 0}, {"betamaxi", 2}};
  for (const auto& c : cases) EXPECT_EQ(findByPrefix(items, c.text), c.found) << c.text.toStdString();
}

TEST(ExportList, AddsEachIdOnceWhateverItsRoad) {
  rulebase::RuleBase base;
  base.categoryTable = {{"Beams", {}, {}, {"B1", "B2", "Empty1"}}, {"beams", {}, {}, {"X"}}};  // names are exact
  QStringList list{"B1"};
  addToExportList(list, {"B2", "B2", "b1"});
  addToExportList(list, rulesOfCategories(base, {"Beams"}));
  EXPECT_EQ(list, (QStringList{"B1", "B2", "b1", "Empty1"}));
}

TEST(ImportChoice, SpreadingAndRenaming) {
  QList<bool> boxes{false, false, false, false};
  spreadTick(boxes, 1, true, {1, 3});
  EXPECT_EQ(boxes, (QList<bool>{false, true, false, true}));
  spreadTick(boxes, 2, true, {1, 3});
  EXPECT_EQ(boxes, (QList<bool>{false, true, true, true}));

  rulebase::RuleBase base;
  base.ruleTable.append(rulebase::RuleRecord());
  base.ruleTable.last().jointId = "Beam";
  ImportList rows;
  rows.append(u"A", {});
  rows.append(u"B", {});
  rows.setNewName(1, "Taken");
  const auto message = [](int n) { return QString("m%1").arg(n); };
  const auto isOpen = [](const QString& id) { return id == "Open1"; };
  const struct {
    QString name;
    QString refusal;
  } cases[] = {
      {"BEAM", "m5"},
      {"Open1", "m3 Open1 m4"},
      {"taken", "\"taken\": the id is the name of another rule of this import"},
      {"b", "\"b\": the id is the name of another rule of this import"},
      {"Fresh", ""},
      {"a b", "\"a b\": the id holds the character \" \""},
      {"../x", "\"../x\": the id holds the character \"/\""},
      {QString::fromUtf8("Be\u20DDam"), "\"BeU+20DDam\": the id looks like \"Beam\", a rule of the rule base"},
      {QString::fromUtf8("\U0001D5A1eam"), QString::fromUtf8("\"U+1D5A1eam\": the id looks like \"Beam\", a rule of the rule base")},
      {QString::fromUtf8("\u0392eam"), QString::fromUtf8("\"U+0392eam\": the id looks like \"Beam\", a rule of the rule base")},
      {QString::fromUtf8("Tak\u20DDen"), "\"TakU+20DDen\": the id looks like \"Taken\", another rule of this import"},
      {QString::fromUtf8("T\u0430ken"), QString::fromUtf8("\"TU+0430ken\": the id looks like \"Taken\", another rule of this import")},
      {QString::fromUtf8("\uFF34aken"), QString::fromUtf8("\"U+FF34aken\": the id looks like \"Taken\", another rule of this import")},
      {QString::fromUtf8("\u0301A"), "\"U+0301A\": the id begins with the combining mark U+0301"},
      {QString::fromUtf8("B_\u200BDraft"), "\"B_U+200BDraft\": the id holds the invisible character U+200B"},
  };
  for (const auto& c : cases) EXPECT_EQ(renameRefusal(c.name, 0, rows, base, isOpen, message), c.refusal) << c.name.toStdString();
}


// An import that would open a thousand windows, each rule new and ticked, opens the first few
// dozen; a rule shown in an open window is shown there whatever the count, and one whose id
// cannot name a rule is not opened. The rest are told with where they open now.
TEST(ImportChoice, AnImportOpensAtMostAFewDozenWindowsAndTellsTheRest) {
  ImportList rows;
  for (int i = 0; i < 1000; ++i)
    rows.append(i == 1 ? QStringLiteral("two words")  // cannot name a rule
                       : QStringLiteral("R%1").arg(i),
                {.open = i == 500, .sameAsWindow = i == 500});  // shown in its window already, as the file has it
  ImportChoice choice = initialChoice(rows, {});
  ASSERT_EQ(choice.open.count(true), 998);
  choice.open[500] = true;
  choice.open[1] = true;  // ticked all the same: still not opened

  const RulesToOpen open = rulesToOpen(rows, choice);
  QList<int> expected{0};
  for (int i = 2; i <= kMostWindowsPerImport; ++i) expected.append(i);
  expected.append(500);
  EXPECT_EQ(open.rows, expected);
  EXPECT_EQ(open.leftClosed.size(), 998 - kMostWindowsPerImport);
  EXPECT_EQ(open.leftClosed.first(), kMostWindowsPerImport + 1);

  QStringList all, some;
  for (int i = 0; i < rows.size(); ++i) all.append(rows.id(i).toLower());  // saved ids are matched ignoring case
  for (int i = 0; i < 100; ++i) some.append(rows.id(i));
  const QString head = "968 of the 999 rules ticked for opening were left closed: one import opens at most 30 rule windows.";
  EXPECT_EQ(leftClosedReport(rows, open, all), head + " They are saved in the rule base and open from the rule trees.");
  EXPECT_EQ(leftClosedReport(rows, open, {}),
            head + " They were not saved; to see them, import them again with Save ticked, or with fewer ticked for opening.");
  EXPECT_EQ(leftClosedReport(rows, open, some),
            head + " Those saved in the rule base (69) open from the rule trees; the others (899) were not saved: to see them, "
                   "import them again with Save ticked, or with fewer ticked for opening.");
  ImportList few;
  for (int i = 0; i < 20; ++i) few.append(rows.jointId(i), {});
  EXPECT_EQ(leftClosedReport(few, rulesToOpen(few, initialChoice(few, {})), all), "");
}

// The dialog's rule table over the packed list: each row's texts and boxes, a tick spread over
// the selection but for rules whose id cannot be used, and a new name that makes them usable;
// after OK only the rules to open and to save are read again.
TEST(ImportChoice, TheRuleTableShowsThePackedListAndKeepsTheTicks) {
  ImportList rules;
  rules.append(u"New", {});
  rules.append(u"two words", {});
  rules.append(u"Same", {.inRuleBase = true, .sameAsRuleBase = true});
  rules.append(u"Shown", {.inRuleBase = true, .open = true});
  ImportChoice choice = initialChoice(rules, {});
  EXPECT_EQ(choice.open, (QList<bool>{true, false, false, true}));
  QList<int> selected{0, 1, 2};
  ImportRulesModel model(rules, choice, {"Rule", "Open", "Save", "In DB", "Opened"}, {}, [&] { return selected; });
  const auto text = [&](int row, int column, int role = Qt::DisplayRole) { return model.data(model.index(row, column), role).toString(); };
  const auto rowTexts = [&](int row) { return QStringList{text(row, 0), text(row, 3), text(row, 4)}; };
  EXPECT_EQ(rowTexts(0), (QStringList{"New", "No", "No"}));
  EXPECT_EQ(rowTexts(2), (QStringList{"Same", "Yes-Same", "No"}));
  EXPECT_EQ(rowTexts(3), (QStringList{"Shown", "Yes-Different", "Yes-Different"}));
  EXPECT_EQ(text(1, 0, Qt::ToolTipRole), "the id holds the character \" \"");
  EXPECT_FALSE(model.flags(model.index(1, 2)) & Qt::ItemIsEnabled);

  EXPECT_TRUE(model.setData(model.index(0, 2), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(choice.save, (QList<bool>{true, false, true, false}));
  EXPECT_FALSE(model.setData(model.index(1, 2), Qt::Checked, Qt::CheckStateRole));
  selected = {};
  EXPECT_TRUE(model.setData(model.index(3, 1), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(choice.open, (QList<bool>{true, false, false, false}));
  EXPECT_EQ(model.data(model.index(2, 2), Qt::CheckStateRole), Qt::Checked);

  model.rename(1, "Fresh");
  EXPECT_EQ(text(1, 0), "Fresh/two words");
  EXPECT_EQ(text(1, 0, Qt::ToolTipRole), "");
  EXPECT_TRUE(model.flags(model.index(1, 2)) & Qt::ItemIsEnabled);
  selected = {1, 2, 3};
  model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(rulesToOpen(rules, choice).rows, (QList<int>{0, 1, 2, 3}));
  EXPECT_EQ(rulesToSave(rules, choice), (QList<int>{0, 2}));
  rules.setNewName(1, "");
  choice.save[1] = true;
  EXPECT_EQ(rulesToSave(rules, choice), (QList<int>{0, 2}));
}

}  // namespace
}  // namespace zelmo::exchange
