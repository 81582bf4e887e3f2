// The debugger's test host.
#include "tests/zelmo/debugger/debugger_fixture.h"

#include "platform/db/db.h"

namespace zelmo::debugger::testing {

// Plays the user, the rule store and the message texts for a debug session, and builds the
// databases the session reads. Each question is recorded before its answer is taken from the front
// of a queue, so unanswered questions can be checked too. Tests fill the queues and add rules
// first, then start and step the session, and read the stacks back as text.
std::optional<bool> ScriptedUi::askBranch(int trueRow, int falseRow) {
  questions.append(QString("IF %1/%2").arg(trueRow).arg(falseRow));
  if (branches.empty()) return std::nullopt;
  auto answer = branches.front();
  branches.pop_front();
  return answer;
}

// An empty queue gives the text Unrecognized, which stays on the stack as a symbolic value; the
// engine tests expect it inside a later function's output.
QString ScriptedUi::askComparison(const QString& name) {
  questions.append("CMP " + name);
  if (comparisons.empty()) return "Unrecognized";
  QString answer = comparisons.front();
  comparisons.pop_front();
  return answer;
}

// The minimum is only written into the question, as in "NUM CRBOLTS 1"; a scripted answer is
// handed over without being compared with it.
std::optional<int> ScriptedUi::askNumber(const QString& name, double minimum) {
  questions.append(QString("NUM %1 %2").arg(name).arg(minimum));
  if (numbers.empty()) return std::nullopt;
  auto answer = numbers.front();
  numbers.pop_front();
  return answer;
}

std::optional<RuleText> MemoryRules::findRule(const QString& id) {
  const auto it = rules.constFind(id);
  if (it == rules.constEnd()) return std::nullopt;
  return *it;
}

QString messageText(int n) { return QString("MT%1").arg(n); }

// The empty check must come first, as token[0] needs a character. Only the kind letter counts, so
// fNOSUCH passes here and is left for the engine to look up, while fBAD is the one well-formed
// token that fails.
bool tokenValid(const QString& token) {
  return !token.isEmpty() && QStringLiteral("ildspcfr").contains(token[0]) && token != u"fBAD";
}

namespace {

// Gives two columns for each input and three for each output, between F and E: 2 inputs and 1
// output make 1 + 4 + 3 + 1 = 9 columns. One arg(k) fills each %1 in its piece.
QString signatureTable(const QString& name, int inputs, int outputs) {
  QStringList columns{"F VARCHAR(64)"};
  for (int k = 1; k <= inputs; ++k) columns << QString("I%1 VARCHAR(64), IS%1 VARCHAR(4)").arg(k);
  for (int k = 1; k <= outputs; ++k)
    columns << QString("OT%1 VARCHAR(64), OV%1 VARCHAR(255), OS%1 VARCHAR(4)").arg(k);
  columns << "E VARCHAR(255)";
  return "CREATE TABLE " + name + " (" + columns.join(", ") + ");\n";
}

// The engine tests expect these texts literally: an output's OV becomes the row's value and E the
// error box. QGLEN with 2.5 turns 'len of ATR1' into "Double:len of 2.5". The order of the two
// QGLEN rows matters, as an integer literal fits both and the first wins. CRPLATE's output has 'r'
// in OS1 and so stays off the statement stack until AIGETCREATED fetches it.
const char* kLibraryRows = R"(
INSERT INTO Class VALUES (5, 'Plate'), (203, 'Beam');
INSERT INTO InputParam VALUES ('Any');
INSERT INTO Stack_Variable_Work VALUES ('AIROLLDOWN', 'SV rolldown'), ('AIROLLUP', 'SV rollup'),
  ('AIDOUBLE', 'SV double'), ('AIUPDOWN', 'SV updown'), ('AISWITCH', 'SV switch'), ('AIREMOVE', 'SV remove'),
  ('AISETVAR', 'SV setvar'), ('AIGETVAR', 'SV getvar'), ('AIDELVAR', 'SV delvar'),
  ('AIGETCREATED', 'SV getcreated'), ('AIGETNCREATED', 'SV ncreated');
INSERT INTO Supply (F, I1, IS1, OT1, OV1, OS1, OT2, OV2, OS2, E) VALUES
  ('SPBEAM', 'Class', 's', 'ZS Object', 'Part', 's', 'ZS Object', 'Copy', 's', 'supply class'),
  ('SPINT', 'Integer', 's', 'Double', '1.5', 's', NULL, NULL, NULL, 'supply integer');
INSERT INTO Geometry_Arithmetics (F, I1, IS1, I2, IS2, OT1, OV1, OS1, OT2, OV2, OS2, E) VALUES
  ('AGISEQUAL', 'Double', 's', 'Double', 's', 'IntegerR', 'x', 's', NULL, NULL, NULL, 'compare'),
  ('GAHOLES', 'Integer', 's', 'Class', 's', 'String', 'Count', 's', 'String', 'Holes', 's', 'holes'),
  ('GAFRAME', 'Double', 's', NULL, NULL, 'Origin', '9 / 9 / 9', 'c', NULL, NULL, NULL, 'frame out');
INSERT INTO Coordinate_System (F, I1, IS1, E) VALUES
  ('ACDOUBLE', 'Origin', 'c', 'no frame'), ('ACREMOVE', 'Origin', 'c', 'no frame'),
  ('ACSWITCH', 'Origin', 'c', 'no frame'), ('ACBEAM2XY', NULL, NULL, 'beam');
INSERT INTO Query_Get (F, I1, IS1, OT1, OV1, OS1, E) VALUES
  ('QGCOUNT', NULL, NULL, 'Integer', 'count of plates', 's', 'count'),
  ('QGLEN', 'Double', 's', 'Double', 'len of ATR1', 's', 'first'),
  ('QGLEN', 'IntegerR', 's', 'String', 'int ATR1', 's', 'second');
INSERT INTO Calculation (F, I1, IS1, I2, IS2, OT1, OV1, OS1, E) VALUES
  ('CASUM', 'IntegerR', 's', 'NxDouble', 's', 'Double', 'sum', 's', 'sum'),
  ('CAREF', 'Any', 's', 'Any', 's', 'String', 'ATR1+ATR2 ATR3 ATR0 ATR1', 's', 'ref'),
  ('CAPAIR', 'Double', 's', 'Double', 's', 'Double', 'pair', 's', 'pair needs two');
INSERT INTO Creation (F, I1, IS1, OT1, OV1, OS1, OT2, OV2, OS2, E) VALUES
  ('CRPLATE', 'c5', 's', 'ZS Object c5', 'Plate from ATR1', 'r', NULL, NULL, NULL, 'plate'),
  ('CRBOLTS', NULL, NULL, 'NxZS Object', 'Bolt', 's', 'IntegerR', '', 's', 'bolts');
INSERT INTO Tables (F, E) VALUES ('ATSETTABLE', 't'), ('ATGETTABLE', 't'), ('ATSETKEY', 't'),
  ('ATGETITEM', 't'), ('ATSETITEM', 't'), ('ATAPPNEWLINE', 't'), ('ATFIRSTKEY', 't');
)";

// The fixture databases, made once for the test program: the tests only read them.
const QHash<QString, QString>& fixtureDatabases() {
  // Must stand before the strings, whose initialiser writes its files into this directory.
  static testing_support::TempDir dir;
  static const QHash<QString, QString> strings = [] {
    QHash<QString, QString> out;
    const auto make = [&](const QString& name, const QString& script) {
      const auto file = dir / (name.toStdString() + ".mdb");
      // BEGIN and COMMIT make each script one transaction; an empty script leaves a database
      // without tables that still gets its connection string.
      platform::db::Connection::create(file).executeScript("BEGIN;" + script + ";COMMIT;");
      out.insert(name, "DBQ=" + QString::fromStdString(file.string()));
    };
    QString library =
        "CREATE TABLE Function (Name VARCHAR(64)); CREATE TABLE Class (Class SMALLINT, Typ VARCHAR(64));"
        "CREATE TABLE InputParam (Param VARCHAR(64)); CREATE TABLE Stack_Variable_Work (Function VARCHAR(64), "
        "Error VARCHAR(255));\n";
    // The column counts come from the debugger's own table descriptions, so these tables follow
    // when a description changes. The CREATE statements must precede kLibraryRows, which inserts
    // into them.
    for (int t = 0; t < kSignatureTableCount; ++t) {
      const SignatureTableInfo& info = tableInfo(SignatureTable(t));
      library += signatureTable(info.name, info.inputColumns, info.outputColumns);
    }
    make("MirelZelmo", library + kLibraryRows);
    // Column order counts, as ATGETITEM numbers columns from 0: in Bolts, 2 is the Diameter, 4 the
    // Drawing, whose kind is refused, and 5 lies past the end. The other tables each vary the key:
    // Notes has a text key, Loose has none, and Widths has a key but no Section, which ATFIRSTKEY
    // refuses.
    make("MirelRules",
         "CREATE TABLE Bolts (Key INTEGER PRIMARY KEY, Section VARCHAR(20), Diameter DOUBLE, Name VARCHAR(20), "
         "Drawing BLOB);"
         "CREATE TABLE Notes (Key MEMO PRIMARY KEY, Body VARCHAR(50));"
         "CREATE TABLE Loose (Name VARCHAR(20), Section VARCHAR(20));"
         "CREATE TABLE Widths (Key SMALLINT PRIMARY KEY, Width DOUBLE);");
    // The literal p1001 finds its caption here, while p1002 reads as unknown although its number
    // exists, because its row has UPS in place of GUI.
    make("MirelControlStructure",
         "CREATE TABLE ErrorMessages (ErrorClass VARCHAR(10), ErrorType VARCHAR(10), ErrorNumber INTEGER, "
         "ErrorText VARCHAR(255), Note VARCHAR(255));"
         "INSERT INTO ErrorMessages VALUES ('GUI', 'PRP', 1001, 'Plate thickness', ''), "
         "('UPS', 'PRP', 1002, 'Caption', '');");
    for (const char* name : {"MirelAddition", "MirelProfiles", "MirelDetails", "MirelBase"}) make(name, "");
    make("MirelSettings", "CREATE TABLE Offsets (Key INTEGER PRIMARY KEY, Section VARCHAR(20));");
    return out;
  }();
  return strings;
}

}  // namespace

// Each fixture copies the shared strings, so a test can change one without touching the others.
// The lookup captures this and reads the hash at each call, so a change made after construction
// still reaches later lookups, but not the lists loaded here.
DebuggerFixture::DebuggerFixture() : connectionStrings(fixtureDatabases()) {
  const ConnectionStringLookup lookup = [this](const QString& name) { return connectionStrings.value(name); };
  references = std::make_unique<language::ReferenceLists>(lookup);
  references->loadClasses();
  references->loadInputParams();
  references->loadTables();
  host = std::make_unique<HostLookups>(lookup, *references);
  // The session is the last member of the class and is therefore destroyed first, before the host,
  // ui and rules handed to it.
  session = std::make_unique<DebugSession>(DebugSession::Services{
      ui, messageText, *host, rules, tokenValid, [] { return 4; }, [lookup] { return loadSignatures(lookup); }});
}

DebuggerFixture::~DebuggerFixture() = default;

// Inserting under an id already in use replaces that rule, which is how startP can reuse "J".
void DebuggerFixture::addComplete(const QString& id, const QString& p, const QString& q, const QString& tpg) {
  RuleText rule;
  rule.complete = true;
  rule.p = p;
  rule.q = q;
  rule.tpg = tpg;
  rules.rules.insert(id, rule);
}

void DebuggerFixture::addSub(const QString& id, const QString& p) {
  RuleText rule;
  rule.p = p;
  rules.rules.insert(id, rule);
}

// The extra part appears in braces only when it is not empty, as in "ZS Object:Part ( Plate
// ){Plate}"; an empty stack gives an empty string.
QString describe(const Stack& stack) {
  QStringList parts;
  for (const StackRow& row : stack.rows())
    parts.append(row.type + ":" + row.value + (row.extra.isEmpty() ? QString() : "{" + row.extra + "}"));
  return parts.join('|');
}

QString DebuggerFixture::statements() const { return describe(session->engine().state.statement); }
QString DebuggerFixture::frames() const { return describe(session->engine().state.frame); }
QString DebuggerFixture::results() const { return describe(session->engine().state.result); }

void DebuggerFixture::startP(const QString& p) {
  addComplete("J", p);
  session->start(0, ActiveWindow::CompleteRule, "J");
}

// The box MT42 marks the end of the listing and ends the loop even if the session still counts as
// running. Boxes are not cleared between runs, so a second runP on the same fixture would take no
// step once that box is there; use a new fixture for each run.
QString DebuggerFixture::runP(const QString& p) {
  startP(p);
  // Up to the end, or to the first failing row.
  while (session->running() && ui.boxes.filter("I:MT42").isEmpty()) session->step();
  return statements();
}

}  // namespace zelmo::debugger::testing
