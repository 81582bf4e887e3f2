// The Syntaxe and Dependies commands on the sample installation: the boxes they show for a
// rule that passes and for each kind of problem, the windows they leave alone, and a paused
// debug run that goes on as it was.
#include "tests/zelmo/windows/main_window_fixture.h"

#include "zelmo/design_window/design_window.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/shell/debug_controller.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/shell/panes.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "tests/support/qt_printers.h"

namespace zelmo::shell {
namespace {

using editor::RuleWindow;
using namespace Qt::StringLiterals;

constexpr int kPartP = 0, kPartQ = 1, kPartD = 2, kPartA = 3;

// Three items: a Double, then two Integers; Q pushes one value per item, the last by a function.
constexpr char16_t kA[] = u"i201 i1 i0 i0 i100 i50 i3 sNone i202 i1 i0 i20 i100 i50 i1 sNone i203 i1 i0 i40 i100 i50 i4 sNone";
constexpr char16_t kQ[] = u"p1001 d2.5 p1002 i4 fAIDOUBLE";
const QString kPartsOk = u"Dependencies between parts D-A is OK"_s;
const QString kValuesOk = u"Dependencies between parts D-Q is OK"_s;

class CheckCommandsTest : public RuleWindowsTest {
 protected:
  // A complete-rule window holding the parts: a new one, or the sample rule of that id.
  RuleWindow* newRule(const QString& d, const QString& a, const QString& q, const QString& p = {},
                      const QString& id = {}) {
    if (id.isEmpty()) window_->menuCommand(u"mnuCompletRule"_s)->trigger();
    RuleWindow* rule = id.isEmpty() ? windows().active() : windows().openCompleteRule(id);
    for (auto [part, text] : {std::pair{kPartD, d}, {kPartA, a}, {kPartQ, q}, {kPartP, p}})
      rule->editor(part)->setRuleText(text);
    rule->markSaved();
    return rule;
  }
  // Presses a Format toolbar button; the boxes it showed as "title: text".
  QStringList press(const QString& key) {
    ui_->clear();
    window_->toolbarButton(6, key)->trigger();
    QStringList boxes;
    for (const auto& box : ui_->shown()) {
      EXPECT_EQ(box.icon, platform::ui::Icon::Critical);
      boxes.append(box.title + u": "_s + box.text);
    }
    return boxes;
  }
  QStringList lvStack() const {
    QStringList rows;
    QTreeWidget* view = window_->stackPane()->stack();
    for (int i = 0; i < view->topLevelItemCount(); ++i)
      rows.append(view->topLevelItem(i)->text(0) + u':' + view->topLevelItem(i)->text(1));
    return rows;
  }
};

struct CheckCase {
  const char* name;
  const char16_t* d;
  const char16_t* a;
  const char16_t* q;
  QStringList syntaxe;    // boxes of Syntaxe
  QStringList dependies;  // boxes of Dependies
};

class CheckCommands : public CheckCommandsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckCommands, ShowTheirResult) {
  const CheckCase& c = GetParam();
  newRule(QString::fromUtf16(c.d), QString::fromUtf16(c.a), QString::fromUtf16(c.q));
  EXPECT_EQ(press(u"Syntaxe"_s), c.syntaxe);
  EXPECT_EQ(press(u"Dependies"_s), c.dependies);
  EXPECT_FALSE(window_->commandLock().locked());
}

const QString kMismatch = u"Dependencies: Amount parameters from part Q is not equals amount parameters from part D !\n"_s;

INSTANTIATE_TEST_SUITE_P(
    Rules, CheckCommands,
    ::testing::Values(
        CheckCase{"Passes", u"i101 i102", kA, kQ, {u"Dependencies: "_s + kPartsOk},
                  {u"Dependencies: "_s + kPartsOk + u'\n' + kValuesOk}},
        // Only the function call gives the third value.
        CheckCase{"FunctionValuesCount", u"i101 i102", kA, u"d2.5 i4", {u"Dependencies: "_s + kPartsOk}, {kMismatch}},
        CheckCase{"ValueOfTheWrongType", u"i101 i102", kA, u"i2 i4 fAIDOUBLE", {u"Dependencies: "_s + kPartsOk},
                  {u"Dependencies: Item 3 from part Q unmatched 1 from part A !\n"_s}},
        // A bad token stops Q with the evaluation's own box and nothing more.
        CheckCase{"BadTokenInQ", u"i101 i102", kA, u"d2.5 i4 fNO_SUCH_FUNCTION", {u"Dependencies: "_s + kPartsOk},
                  {u"Parsing: ERROR in sybtax !\nSee Rule !"_s}},
        CheckCase{"FailingFunctionInQ", u"i101 i102", kA, u"fAIREMOVE d2.5 i4 i4", {u"Dependencies: "_s + kPartsOk},
                  {u"Parsing: Nothing in stack !"_s}},
        // Problems of D and A keep Q from being evaluated.
        CheckCase{"PageBeyondTheLast", u"i101 i102",
                  u"i201 i2 i0 i0 i100 i50 i3 sNone i202 i1 i0 i20 i100 i50 i1 sNone i203 i1 i0 i40 i100 i50 i4 sNone",
                  u"fNO_SUCH_FUNCTION", {u"Dependencies: Page number of 1 Item of part A is not OK !\n"_s},
                  {u"Dependencies: Page number of 1 Item of part A is not OK !\n"_s}},
        // The designer's own rows: an image inserted from the palette, whose place in Q takes any
        // value, and a hidden item.
        CheckCase{"ImageAndHiddenItem", u"i101 i102",
                  u"i201 i1 i0 i0 i100 i50 i3 sNone i202 i1 i0 i20 i100 i50 i1 sNone i203 i1 i0 i40 i100 i50 i4 sNone "
                  u"i0 i1 i100 i90 i0 i0 i-1 s0 i204 i-1 i0 i0 i0 i0 i4 sNone",
                  u"p1001 d2.5 p1002 i4 fAIDOUBLE i0 i7", {u"Dependencies: "_s + kPartsOk},
                  {u"Dependencies: "_s + kPartsOk + u'\n' + kValuesOk}},
        CheckCase{"ItemWithoutItsSource", u"i101 i102", u"i201 i1 i0 i0 i100 i50 i3", u"", {u"Dependencies: Item :1 in part have not right amount of parameter !\n"_s},
                  {u"Dependencies: Item :1 in part have not right amount of parameter !\n"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog of every item kind, with its image (picture 1001) and its hidden item, holds
// together; the Joint menu's items do what the buttons do.
TEST_F(CheckCommandsTest, SampleRuleWithEveryItemKindPasses) {
  ASSERT_NE(windows().openCompleteRule(u"BC_AllItems"_s), nullptr);
  EXPECT_EQ(press(u"Syntaxe"_s), QStringList{u"Dependencies: "_s + kPartsOk});
  EXPECT_EQ(press(u"Dependies"_s), QStringList{u"Dependencies: "_s + kPartsOk + u'\n' + kValuesOk});
  for (const auto& [command, shown] : {std::pair{u"mnuSyntaxe"_s, kPartsOk}, {u"mnuDependencies"_s, kPartsOk + u'\n' + kValuesOk}}) {
    ui_->clear();
    window_->menuCommand(command)->trigger();
    ASSERT_EQ(ui_->shown().size(), 1u) << command.toStdString();
    EXPECT_EQ(ui_->shown()[0].text, shown) << command.toStdString();
  }
}

// What a new user meets first: every sample joint's dialog passes both checks with the sample's
// captions, tables and function library.
TEST_F(CheckCommandsTest, EverySampleJointPassesBothChecks) {
  for (const QString& id : {u"BC_EndPlate"_s, u"BC_FinPlate"_s, u"BC_Haunch"_s, u"BB_Notched"_s, u"BB_Cleat"_s,
                            u"BP_Simple"_s, u"BR_Gusset"_s}) {
    ASSERT_NE(windows().openCompleteRule(id), nullptr) << id.toStdString();
    EXPECT_EQ(press(u"Syntaxe"_s), QStringList{u"Dependencies: "_s + kPartsOk}) << id.toStdString();
    EXPECT_EQ(press(u"Dependies"_s), QStringList{u"Dependencies: "_s + kPartsOk + u'\n' + kValuesOk}) << id.toStdString();
  }
}

TEST_F(CheckCommandsTest, OtherWindowsPassWithoutABox) {
  EXPECT_EQ(press(u"Syntaxe"_s), QStringList());  // no window at all
  window_->menuCommand(u"mnuSubRule"_s)->trigger();
  ASSERT_NE(windows().active(), nullptr);
  EXPECT_EQ(press(u"Syntaxe"_s), QStringList());
  EXPECT_EQ(press(u"Dependies"_s), QStringList());
}

// Dependies between two steps of a debug run leaves the run's stacks on view and in the run.
TEST_F(CheckCommandsTest, PausedDebugRunGoesOn) {
  // Only a rule with a name can be debugged.
  newRule(u"i101 i102"_s, QString::fromUtf16(kA), QString::fromUtf16(kQ), u"i7 sW fAISETVAR c5 i9"_s, u"BC_Haunch"_s);
  window_->menuCommand(u"mnuDebugStart0"_s)->trigger();
  for (int k = 0; k < 13; ++k) window_->menuCommand(u"mnuDebug1"_s)->trigger();
  ASSERT_TRUE(ui_->shown().empty());
  const QStringList shown = lvStack();
  ASSERT_EQ(shown.size(), 4);  // the Class on top of the values of Q

  EXPECT_EQ(press(u"Dependies"_s), QStringList{u"Dependencies: "_s + kPartsOk + u'\n' + kValuesOk});
  EXPECT_EQ(lvStack(), shown);
  ui_->clear();
  window_->menuCommand(u"mnuDebug1"_s)->trigger();
  EXPECT_TRUE(ui_->shown().empty());
  EXPECT_EQ(lvStack(), QStringList{u"IntegerR:9"_s} + shown);
  const debugger::DebugSession& session = window_->debugger().session();
  EXPECT_TRUE(session.running());
  ASSERT_EQ(session.engine().variables.size(), 1u);
  EXPECT_EQ(session.engine().variables[0].value, u"7"_s);
}

// With part Q loaded for the designer, its check evaluates Q too: a bad token there shows the
// evaluation's box, and the designer still opens, as only a wrong parameter count stops it.
TEST_F(CheckCommandsTest, DesignerEvaluatesQ) {
  const auto loadQ = language::setupSettings().qForDesigner;
  language::setupSettings().qForDesigner = 1;
  newRule(u"i101 i102"_s, QString::fromUtf16(kA), u"d2.5 i4 fNO_SUCH_FUNCTION"_s);
  ui_->clear();
  bool opened = false;
  QTimer poll;  // the designer shows once the check has run
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* designer = qobject_cast<design_window::DesignWindow*>(w); designer && designer->isVisible()) {
        opened = true;
        designer->reject();
      }
  });
  poll.start();
  window_->toolbarButton(8, u"Designer"_s)->trigger();
  poll.stop();
  language::setupSettings().qForDesigner = loadQ;
  EXPECT_TRUE(opened);
  ASSERT_EQ(ui_->shown().size(), 1u);
  EXPECT_EQ(ui_->shown()[0].title + u": "_s + ui_->shown()[0].text, u"Parsing: ERROR in sybtax !\nSee Rule !"_s);
}

}  // namespace
}  // namespace zelmo::shell
