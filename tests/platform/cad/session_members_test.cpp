// The CAD automation member table: every member that changes the drawings raises one change
// notice, a member that only reads raises none and leaves the drawing as it was, and a refused
// call raises none.
#include "platform/cad/dxf.h"
#include "platform/cad/session_dispatcher.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform::cad;
using platform::automation::ObjectRef;
using platform::automation::toVariant;

namespace {

// An open drawing holding one text on layer "L" in style "S", in group "G" and selection set
// "SS", a block "B", and a second drawing file to open.
struct Host {
  testing_support::TempDir dir;
  Session session;
  SessionDispatcher dispatcher{session};
  int notices = 0;
  QString text;  // the text's path

  Host() {
    auto d = std::make_unique<Drawing>();
    d->path = QString::fromStdString((dir / "plan.dxf").string());
    d->requireLayer("L");
    d->textStyles.push_back({"S", {}, 0});
    d->blocks.push_back({"B", {}});
    Entity e;
    e.kind = EntityKind::Text;
    e.text = "A";
    e.points = {{1, 2, 0}};
    e.height = 2.5;
    e.layer = "L";
    e.style = "S";
    const QString handle = d->add(e).handle;
    d->addGroup("G").handles << handle;
    d->addSelectionSet("SS").handles << handle;
    writeDxfFile(Drawing(), QString::fromStdString((dir / "other.dxf").string()));
    session.open(std::move(d));
    text = "doc/1/ent/" + handle;
    session.runCommand = [](OpenDocument&, const QString&) {};
    session.changed = [this] { ++notices; };
  }
  QByteArray drawingText() const { return writeDxf(*session.byId(1)->drawing); }
};

struct Use {
  const char* object;
  const char* member;  // "=Name" for a put
  std::function<QString(const Host&)> path;
  std::function<QVariantList(const Host&)> args;
};

QVariant ref(const QString& path) { return toVariant(ObjectRef{path}); }
std::function<QString(const Host&)> at(const char* path) {
  return [path](const Host&) { return QString(path); };
}
std::function<QVariantList(const Host&)> with(QVariantList args) {
  return [args](const Host&) { return args; };
}
const auto kNone = with({});
const auto kText = [](const Host& h) { return h.text; };
const auto kTextList = [](const Host& h) { return QVariantList{QVariant(QVariantList{ref(h.text)})}; };
const QVariantList kPoint{1.0, 1.0, 0.0}, kOther{3.0, 4.0, 0.0};

// One use of every member of the table, on the host above.
const std::vector<Use>& uses() {
  static const std::vector<Use> all = {
      {"Application", "ActiveDocument", at("app"), kNone},
      {"Application", "=ActiveDocument", at("app"), with({ref("doc/1")})},
      {"Application", "Documents", at("app"), kNone},
      {"Application", "GetAcadState", at("app"), kNone},
      {"Application", "Version", at("app"), kNone},
      {"Application", "Path", at("app"), kNone},
      {"Application", "ZoomAll", at("app"), kNone},
      {"Application", "ZoomExtents", at("app"), kNone},
      {"Application", "Update", at("app"), kNone},
      {"AcadState", "IsQuiescent", at("state"), kNone},
      {"Documents", "Count", at("docs"), kNone},
      {"Documents", "Item", at("docs"), with({0})},
      {"Documents", "Open", at("docs"), [](const Host& h) { return QVariantList{QString::fromStdString((h.dir / "other.dxf").string())}; }},
      {"Document", "Name", at("doc/1"), kNone},
      {"Document", "FullName", at("doc/1"), kNone},
      {"Document", "Path", at("doc/1"), kNone},
      {"Document", "HWND", at("doc/1"), kNone},
      {"Document", "Saved", at("doc/1"), kNone},
      {"Document", "SendCommand", at("doc/1"), with({"REGEN\n"})},
      {"Document", "PickfirstSelectionSet", at("doc/1"), kNone},
      {"Document", "Database", at("doc/1"), kNone},
      {"Document", "SelectionSets", at("doc/1"), kNone},
      {"Document", "PaperSpace", at("doc/1"), kNone},
      {"Document", "ModelSpace", at("doc/1"), kNone},
      {"Document", "Layers", at("doc/1"), kNone},
      {"Document", "TextStyles", at("doc/1"), kNone},
      {"Document", "Groups", at("doc/1"), kNone},
      {"Document", "ActiveLayout", at("doc/1"), kNone},
      {"Document", "ActivePViewport", at("doc/1"), kNone},
      {"Document", "ActiveLayer", at("doc/1"), kNone},
      {"Document", "=ActiveLayer", at("doc/1"), with({ref("doc/1/layer/L")})},
      {"Document", "ActiveTextStyle", at("doc/1"), kNone},
      {"Document", "=ActiveTextStyle", at("doc/1"), with({ref("doc/1/style/S")})},
      {"Document", "ActiveSpace", at("doc/1"), kNone},
      {"Document", "=ActiveSpace", at("doc/1"), with({0})},
      {"Document", "Regen", at("doc/1"), with({1})},
      {"Document", "Save", at("doc/1"), kNone},
      {"Document", "SaveAs", at("doc/1"), [](const Host& h) { return QVariantList{QString::fromStdString((h.dir / "copy.dxf").string())}; }},
      {"Document", "Close", at("doc/1"), kNone},
      {"Database", "HandleToObject", at("doc/1/db"), [](const Host& h) { return QVariantList{h.text.section('/', 3)}; }},
      {"Database", "ModelSpace", at("doc/1/db"), kNone},
      {"Database", "PaperSpace", at("doc/1/db"), kNone},
      {"SelectionSets", "Count", at("doc/1/sets"), kNone},
      {"SelectionSets", "Item", at("doc/1/sets"), with({"ss"})},
      {"SelectionSets", "Add", at("doc/1/sets"), with({"T"})},
      {"SelectionSet", "Name", at("doc/1/ss/SS"), kNone},
      {"SelectionSet", "Count", at("doc/1/ss/SS"), kNone},
      {"SelectionSet", "Item", at("doc/1/ss/SS"), with({0})},
      {"SelectionSet", "AddItems", at("doc/1/ss/%2Apickfirst"), kTextList},
      {"SelectionSet", "Clear", at("doc/1/ss/SS"), kNone},
      {"SelectionSet", "Erase", at("doc/1/ss/SS"), kNone},
      {"SelectionSet", "Delete", at("doc/1/ss/SS"), kNone},
      {"SelectionSet", "Select", at("doc/1/ss/SS"), with({5, QVariant(), QVariant(), QVariantList{8}, QVariantList{"L"}})},
      {"Entity", "Handle", kText, kNone},
      {"Entity", "ObjectName", kText, kNone},
      {"Entity", "Layer", kText, kNone},
      {"Entity", "=Layer", kText, with({"M"})},
      {"Entity", "GetBoundingBox", kText, kNone},
      {"Entity", "Move", kText, with({kPoint, kOther})},
      {"Entity", "Rotation", kText, kNone},
      {"Entity", "=Rotation", kText, with({1.5})},
      {"Entity", "TextString", kText, kNone},
      {"Entity", "=TextString", kText, with({"B"})},
      {"Entity", "Height", kText, kNone},
      {"Entity", "=Height", kText, with({3.5})},
      {"Entity", "InsertionPoint", kText, kNone},
      {"Entity", "=InsertionPoint", kText, with({kOther})},
      {"Entity", "ConstantWidth", kText, kNone},
      {"Entity", "=ConstantWidth", kText, with({0.3})},
      {"Entity", "StyleName", kText, kNone},
      {"Entity", "=StyleName", kText, with({"Standard"})},
      {"Entity", "Delete", kText, kNone},
      {"Entity", "Update", kText, kNone},
      {"Space", "AddText", at("doc/1/paper"), with({"C", kPoint, 2.5})},
      {"Space", "AddLine", at("doc/1/model"), with({kPoint, kOther})},
      {"Space", "AddLightWeightPolyline", at("doc/1/paper"), with({QVariantList{0.0, 0.0, 5.0, 0.0}})},
      {"Space", "AddCircle", at("doc/1/model"), with({kPoint, 2.0})},
      {"Space", "InsertBlock", at("doc/1/paper"), with({kPoint, "B", 1.0, 1.0, 1.0, 0.0})},
      {"Space", "Count", at("doc/1/paper"), kNone},
      {"Layers", "Count", at("doc/1/layers"), kNone},
      {"Layers", "Item", at("doc/1/layers"), with({"l"})},
      {"Layers", "Add", at("doc/1/layers"), with({"N"})},
      {"TextStyles", "Count", at("doc/1/styles"), kNone},
      {"TextStyles", "Item", at("doc/1/styles"), with({0})},
      {"TextStyles", "Add", at("doc/1/styles"), with({"N"})},
      {"Groups", "Count", at("doc/1/groups"), kNone},
      {"Groups", "Item", at("doc/1/groups"), with({"G"})},
      {"Groups", "Add", at("doc/1/groups"), with({"N"})},
      {"Layer", "Name", at("doc/1/layer/L"), kNone},
      {"Layer", "Color", at("doc/1/layer/L"), kNone},
      {"Layer", "=Color", at("doc/1/layer/L"), with({1})},
      {"TextStyle", "Name", at("doc/1/style/S"), kNone},
      {"TextStyle", "fontFile", at("doc/1/style/S"), kNone},
      {"TextStyle", "=fontFile", at("doc/1/style/S"), with({"txt.shx"})},
      {"TextStyle", "Height", at("doc/1/style/S"), kNone},
      {"TextStyle", "=Height", at("doc/1/style/S"), with({2.0})},
      {"Group", "Name", at("doc/1/group/G"), kNone},
      {"Group", "Count", at("doc/1/group/G"), kNone},
      {"Group", "Item", at("doc/1/group/G"), with({0})},
      {"Group", "AppendItems", at("doc/1/group/G"), kTextList},
      {"Group", "Delete", at("doc/1/group/G"), kNone},
      {"Layout", "Name", at("doc/1/layout"), kNone},
      {"Layout", "CanonicalMediaName", at("doc/1/layout"), kNone},
      {"Layout", "GetPaperSize", at("doc/1/layout"), kNone},
      {"PViewport", "Update", at("doc/1/pviewport"), kNone},
  };
  return all;
}

QString tableName(const Member& m) { return QString(m.kind == MemberKind::Put ? "=" : "") + m.name; }

TEST(SessionMembers, ChangingMembersRaiseOneNoticeAndReadingMembersNone) {
  std::set<std::pair<QString, QString>> used;
  for (const Use& use : uses()) used.insert({use.object, use.member});
  for (const Member& m : sessionMembers()) {
    const QString member = tableName(m);
    ASSERT_TRUE(used.contains({m.object, member})) << "no use of " << m.object << "." << member.toStdString();
    const Use& use = *std::find_if(uses().begin(), uses().end(), [&](const Use& u) { return u.object == QString(m.object) && u.member == member; });
    Host host;
    const QByteArray before = host.drawingText();
    ASSERT_NO_THROW(host.dispatcher.invoke(use.path(host), use.member, use.args(host))) << m.object << "." << m.name;
    EXPECT_EQ(host.notices, m.changesDrawing ? 1 : 0) << m.object << "." << member.toStdString();
    if (!m.changesDrawing) {
      EXPECT_EQ(host.session.documents().size(), 1u) << m.object << "." << m.name;
      EXPECT_TRUE(host.drawingText() == before) << m.object << "." << m.name;
    }
  }
}

TEST(SessionMembers, FailedCallsRaiseNoNotice) {
  Host host;
  const auto fails = [&](const QString& path, const QString& member, const QVariantList& args, qint64 code) {
    try {
      host.dispatcher.invoke(path, member, args);
      ADD_FAILURE() << member.toStdString() << " did not fail";
    } catch (const platform::automation::Error& e) {
      EXPECT_EQ(e.code(), code) << member.toStdString();
    }
  };
  fails("doc/1/model", "AddLine", {QVariantList{0.0, 0.0}}, platform::automation::kBadArguments);
  fails("doc/1/model", "Regen", {}, platform::automation::kMemberNotFound);
  fails("doc/1/model", "=Count", {1}, platform::automation::kMemberNotFound);
  fails("docs", "Open", {QString::fromStdString((host.dir / "missing.dxf").string())}, platform::automation::kFailed);
  fails("doc/1/ent/FFFF", "Handle", {}, platform::automation::kFailed);
  EXPECT_EQ(host.notices, 0);
}

}  // namespace
