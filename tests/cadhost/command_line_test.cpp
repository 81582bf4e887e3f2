// The command line: synchronous commands, errors that drop the rest of a send, Lisp, picks and
// quiescence, and AutoCAD's and the host product's commands on a drawing.
#include "cadhost/builtin_commands.h"
#include "cadhost/command_line.h"
#include "platform/cad/session.h"

#include <gtest/gtest.h>

using namespace cadhost;
using platform::cad::Entity;
using platform::cad::EntityKind;

namespace {

struct Fixture {
  platform::cad::Session session;
  CommandLine line;
  OpenDocument* doc;
  QStringList history;

  Fixture() {
    installAutoCadCommands(line);
    installHostCommands(line);
    line.echo = [this](const QString& s) { history << s; };
    doc = &session.open(std::make_unique<Drawing>());
  }
  QString addLine(double x) {
    Entity e;
    e.kind = EntityKind::Line;
    e.points = {{x, 0, 0}, {x + 10, 0, 0}};
    e.paperSpace = true;
    return doc->drawing->add(e).handle;
  }
};

}  // namespace

TEST(CommandLine, RunsCommandsAndDropsTheRestOfAFaultySend) {
  Fixture f;
  QStringList ran;
  f.line.define("ONE", [&](CommandRun& run) { ran << "one:" + run.text("value"); });
  f.line.run(*f.doc, "_one a\r");
  f.line.run(*f.doc, "nosuch one b\r");  // unknown: "one b" must not run as a command
  f.line.run(*f.doc, "\r\r_one c\r");     // empty inputs at the prompt do nothing
  EXPECT_EQ(ran, (QStringList{"one:a", "one:c"}));
  EXPECT_TRUE(f.history.join('\n').contains("Unknown command \"NOSUCH\""));
  EXPECT_TRUE(f.line.quiescent());
}

TEST(CommandLine, EvaluatesLispAndReportsErrors) {
  Fixture f;
  QString got;
  f.line.lisp().define("ECHOLIST", [&](const lisp::List& args) {
    got = args.empty() ? QString() : args[0].print();
    return lisp::Value{};
  });
  f.line.run(*f.doc, "(EchoList (list 2.5 \"a \\\"b\\\"\" nil))\r");
  EXPECT_EQ(got, "(2.5 \"a \\\"b\\\"\" nil)");
  f.line.run(*f.doc, "(NoSuchFunction)\r");
  EXPECT_TRUE(f.history.last().contains("no function definition: NOSUCHFUNCTION"));
}

TEST(CommandLine, MoveWaitsForItsSecondPointAndIsNotQuiescentMeanwhile) {
  Fixture f;
  const QString h = f.addLine(0);
  f.doc->drawing->addGroup("IVLK_MOVE").handles << h;
  int pickRequests = 0;
  f.line.pickRequested = [&] { ++pickRequests; };
  f.line.run(*f.doc, "_move _G IVLK_MOVE  10,20\r");
  EXPECT_FALSE(f.line.quiescent());
  EXPECT_EQ(pickRequests, 1);
  f.line.pick({110, 70, 0});
  EXPECT_TRUE(f.line.quiescent());
  EXPECT_EQ(f.doc->drawing->find(h)->points[0].x, 100);
  EXPECT_EQ(f.doc->drawing->find(h)->points[0].y, 50);
  // A point typed in a later send answers the waiting command as well.
  f.line.run(*f.doc, "_move _G IVLK_MOVE  0,0\r");
  f.line.run(*f.doc, "1,1\r");
  EXPECT_TRUE(f.line.quiescent());
  EXPECT_EQ(f.doc->drawing->find(h)->points[0].x, 101);
  // Escape sent as text ends the waiting move where it is; alone it does nothing.
  for (const QChar escape : {QChar(0x1b), QChar(0x03)}) {
    f.line.run(*f.doc, "_move _G IVLK_MOVE  0,0\r");
    ASSERT_FALSE(f.line.quiescent());
    f.line.run(*f.doc, QString(escape));
    EXPECT_TRUE(f.line.quiescent());
    EXPECT_EQ(f.doc->drawing->find(h)->points[0].x, 101);
    EXPECT_EQ(f.history.back(), "*Cancel*");
    f.history.clear();
    f.line.run(*f.doc, QString(escape));
    EXPECT_TRUE(f.history.isEmpty()) << f.history.join('|').toStdString();
  }
}

TEST(CommandLine, RectangDrawsAClosedPolylineOnTheActiveLayer) {
  Fixture f;
  f.doc->drawing->paperSpaceActive = true;
  f.doc->drawing->activeLayer = "ZS_VEL";
  f.line.run(*f.doc, "_rectang 10,292 195,100\r");
  ASSERT_EQ(f.doc->drawing->entities().size(), 1u);
  const Entity& e = *f.doc->drawing->entities()[0];
  EXPECT_TRUE(e.closed);
  EXPECT_TRUE(e.paperSpace);
  EXPECT_EQ(e.layer, "ZS_VEL");
  EXPECT_EQ(f.doc->drawing->boundingBox(e).width(), 185);
}

TEST(CommandLine, HostMarkingCommandsMarkAndUnmarkASelectionSet) {
  Fixture f;
  const QString a = f.addLine(0), b = f.addLine(20);
  f.doc->drawing->addSelectionSet("IVLK_MARK").handles << a << b;
  f.doc->drawing->pickfirst << a;
  f.line.run(*f.doc, "_select\r");
  EXPECT_TRUE(f.doc->drawing->pickfirst.isEmpty());
  f.line.run(*f.doc, "_MrvM4CommMarkSelAdd _G IVLK_MARK \r");
  EXPECT_EQ(f.doc->drawing->highlighted, (QStringList{a, b}));
  f.line.run(*f.doc, "_MrvM4CommUnmarkObjects\r");
  EXPECT_TRUE(f.doc->drawing->highlighted.isEmpty());
}
