// The debugger's statements, one family of functions after the other: a rule's part P is run
// to its end (or its first failing row) and the StatementStack and the boxes are compared.
#include "tests/zelmo/debugger/debugger_fixture.h"

#include "tests/support/qt_printers.h"
#include "zelmo/debugger/numbers.h"

#include <gtest/gtest.h>

namespace zelmo::debugger::testing {
namespace {

// One run per case: the answers are queued before it, and the stack and boxes are compared after
// it. Fields left out mean no scripted answers, so a question then gets the fixture's fallback.
struct Case {
  const char* name;
  const char* p;
  const char* statements;  // top first
  QStringList boxes;       // besides the end of the listing
  std::vector<std::optional<int>> numbers = {};
  QStringList comparisons = {};
  QStringList questions = {};
};

class FunctionFamilies : public ::testing::TestWithParam<Case> {};

// Each case builds its own fixture, so stacks, variables, boxes and queues start fresh and the
// order of the cases does not matter.
TEST_P(FunctionFamilies, LeaveTheirStack) {
  const Case& c = GetParam();
  DebuggerFixture f;
  for (const auto& n : c.numbers) f.ui.numbers.push_back(n);
  for (const auto& a : c.comparisons) f.ui.comparisons.push_back(a);
  EXPECT_EQ(f.runP(c.p), QString::fromUtf8(c.statements));
  QStringList boxes = f.ui.boxes;
  // The end-of-listing box appears only in runs that get that far. Taking it out lets a case list
  // just the boxes its functions cause, whether the run finished or stopped at a failing row.
  boxes.removeAll("I:MT42");
  EXPECT_EQ(boxes, c.boxes);
  // Questions are compared only where a case lists them. The case symbolicIntegerTakesTheSecond,
  // for one, asks for a comparison without listing it.
  if (!c.questions.isEmpty()) {
    EXPECT_EQ(f.ui.questions, c.questions);
  }
}

// The box for a bad token in a normal run; in Syntaxe mode the same token gives MT64 and MT67
// instead, as a later test shows.
const QString kSyntax = "E:MT64\nMT65\nMT66";

// Stacks read top first, so "i1 i2 i3 fAIROLLDOWN" turns 3, 2, 1 into 2, 1, 3. A failing function
// leaves its inputs in place: in countedRunTooShort, i3 asks for three doubles, only two are
// there, and all three rows remain. With enough rows, the count and its doubles give way to one
// sum. Created objects are numbered from 0, so after one fCRPLATE i0 fetches the plate and i1 is
// refused. ATR1 is the top row and ATR2 the one below, so sA sB gives "B+A".
INSTANTIATE_TEST_SUITE_P(
    Debugger, FunctionFamilies,
    ::testing::Values(
        // Literals and the syntax status.
        Case{"literals", "i5 d2.5 sName p1001 p1002 p7x c5 c99",
             "Class:Unknown|Class:Plate|Prompt:**Unknown**|Prompt:**Unknown**|Prompt:**Plate thickness**|"
             "String:Name|Double:2.5|IntegerR:5",
             {}},
        Case{"errorRow", "i1 fBAD i2", "IntegerR:1", {kSyntax}},
        Case{"unknownFunction", "i1 fNOSUCH", "IntegerR:1", {}},
        Case{"functionNameKeepsItsCase", "i1 fAIdouble", "IntegerR:1", {}},
        // Stack and variable functions.
        Case{"rollDown", "i1 i2 i3 fAIROLLDOWN", "IntegerR:2|IntegerR:1|IntegerR:3", {}},
        Case{"rollUp", "i1 i2 i3 fAIROLLUP", "IntegerR:1|IntegerR:3|IntegerR:2", {}},
        Case{"rollOneRow", "i1 fAIROLLUP fAIROLLDOWN", "IntegerR:1", {}},
        Case{"upDown", "i1 i2 fAIUPDOWN", "IntegerR:1|IntegerR:2|IntegerR:1", {}},
        Case{"switch", "i1 i2 fAISWITCH", "IntegerR:1|IntegerR:2", {}},
        Case{"double", "sA fAIDOUBLE", "String:A|String:A", {}},
        Case{"removeOnEmpty", "fAIREMOVE", "", {"E:SV remove"}},
        Case{"switchNeedsTwo", "i1 fAISWITCH", "IntegerR:1", {"E:SV switch"}},
        Case{"variablesShadow", "i7 sW fAISETVAR i8 sW fAISETVAR sW fAIDELVAR fAIGETVAR", "IntegerR:8", {}},
        Case{"getVarIsExact", "i7 sW fAISETVAR sw fAIGETVAR", "String:w", {"E:SV getvar"}},
        Case{"delVarIgnoresCase", "i7 sW fAISETVAR sw fAIDELVAR sW fAIGETVAR", "String:W|String:w", {"E:SV getvar"}},
        Case{"setVarNeedsAName", "i7 i8 fAISETVAR", "IntegerR:8|IntegerR:7", {"E:SV setvar"}},
        Case{"countIsAPlainNumber", "c5 fSPBEAM fCRPLATE fAIGETNCREATED fCT_IF i9 fCT_ENDIF",
             "IntegerR:9|ZS Object:Part ( Plate ){Plate}", {}},
        Case{"getCreated", "c5 fSPBEAM fCRPLATE i0 fAIGETCREATED",
             "ZS Object:Plate from Copy ( Plate ){Plate}|ZS Object:Part ( Plate ){Plate}", {}},
        Case{"getCreatedOutOfRange", "c5 fSPBEAM fCRPLATE i1 fAIGETCREATED", "IntegerR:1|ZS Object:Part ( Plate ){Plate}",
             {"E:SV getcreated"}},
        Case{"getCreatedAsksForASymbolicIndex", "c5 fSPBEAM fCRPLATE fQGCOUNT fAIGETCREATED",
             "ZS Object:Plate from Copy ( Plate ){Plate}|ZS Object:Part ( Plate ){Plate}", {}, {0}, {},
             {"NUM AIGETCREATED 0"}},
        // Supply.
        Case{"supplyClass", "c203 fSPBEAM", "ZS Object:Copy ( Beam ){Beam}|ZS Object:Part ( Beam ){Beam}", {}},
        Case{"supplyTypeIsExact", "i1 fSPINT", "IntegerR:1", {"E:supply integer"}},
        // Geometry and coordinate systems.
        Case{"geometryClassInput", "c5 i3 fGAHOLES", "String:Holes ( Plate )|String:Count", {}},
        Case{"comparisonFalseDecidesTheIf", "d1. d1. fAGISEQUAL fCT_IF i1 fCT_ELSE i2 fCT_ENDIF", "IntegerR:2", {},
             {}, {"0"}, {"CMP AGISEQUAL"}},
        Case{"comparisonTakesNoIntegerLiteral", "i1 d1. fAGISEQUAL", "Double:1.|IntegerR:1", {"E:compare"}},
        Case{"frames", "fACDOUBLE fACSWITCH fACREMOVE fACREMOVE fACREMOVE", "", {"E:no frame"}},
        // Category tables.
        Case{"overloadDouble", "d2.5 fQGLEN", "Double:len of 2.5", {}},
        Case{"integerLiteralFitsAnyType", "i3 fQGLEN", "Double:len of 3", {}},
        Case{"symbolicIntegerTakesTheSecond", "d1. d1. fAGISEQUAL fQGLEN", "String:int Unrecognized", {}},
        Case{"countedRun", "d1. d2. d3. i3 fCASUM", "Double:sum", {}},
        Case{"countedRunTooShort", "d2. d3. i3 fCASUM", "IntegerR:3|Double:3.|Double:2.", {"E:sum"}},
        Case{"references", "sA sB fCAREF", "String:B+A ATR3 ATR0 ATR1", {}},
        Case{"referenceInAValueIsKept", "sATR1 sX fCAREF", "String:X+ATR1 ATR3 ATR0 ATR1", {}},
        Case{"depthCheck", "d1. fCAPAIR", "Double:1.", {"E:pair needs two"}},
        Case{"repeatedOutput", "fCRBOLTS", "IntegerR:3|ZS Object:Bolt|ZS Object:Bolt|ZS Object:Bolt", {}, {3}, {},
             {"NUM CRBOLTS 1"}},
        // Table functions.
        Case{"setTableIgnoresCase", "sbolts fATSETTABLE fATGETTABLE", "String:Bolts", {}},
        Case{"unknownTable", "sNone fATSETTABLE", "String:None", {"E:MT80 None MT81"}},
        Case{"itemWithoutTableWarns", "i3 fATGETITEM i4", "IntegerR:4|IntegerR:3", {"E:MT93"}},
        Case{"keyTypeMustAgree", "sBolts fATSETTABLE i1 fATSETKEY i2 fATGETITEM", "IntegerR:2", {"E:MT88"}},
        Case{"getItem", "sBolts fATSETTABLE fQGCOUNT fATSETKEY i2 fATGETITEM", "Double:Item 2 from table Bolts", {}},
        Case{"getItemOfOtherKind", "sBolts fATSETTABLE fQGCOUNT fATSETKEY i4 fATGETITEM", "IntegerR:4", {"E:MT90"}},
        Case{"getItemPastTheEnd", "sBolts fATSETTABLE fQGCOUNT fATSETKEY i5 fATGETITEM", "IntegerR:5", {"E:MT89"}},
        Case{"setItem", "sBolts fATSETTABLE fQGCOUNT fATSETKEY i7 i0 fATSETITEM", "", {}},
        Case{"setItemWrongType", "sBolts fATSETTABLE fQGCOUNT fATSETKEY sText i2 fATSETITEM", "IntegerR:2|String:Text",
             {"E:MT96"}},
        Case{"appendTextKey", "sNotes fATSETTABLE fATAPPNEWLINE", "String:New line in Table Notes with key String", {}},
        Case{"appendLongKey", "sBolts fATSETTABLE fATAPPNEWLINE", "Integer:New line in Table Bolts with key Integer",
             {}},
        Case{"appendWithoutKey", "sLoose fATSETTABLE fATAPPNEWLINE", "", {"E:MT80 Loose MT87"}},
        Case{"firstKey", "sMain sBolts fATFIRSTKEY", "Integer:MT112 Bolts", {}},
        Case{"firstKeyOtherDatabase", "sMain sOffsets fATFIRSTKEY", "Integer:MT112 Offsets", {}},
        Case{"firstKeyWithoutSection", "sMain sWidths fATFIRSTKEY", "String:Widths|String:Main", {"E:MT80 Widths MT102"}},
        Case{"firstKeyWithoutKey", "sMain sLoose fATFIRSTKEY", "String:Loose|String:Main", {"E:MT80 Loose MT87"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DebuggerTables, UnreadableDatabaseStopsTheRowOnly) {
  DebuggerFixture f;
  // The fixture has already read its table lists, so Offsets is a known name and the failure comes
  // only when its database is opened for the table.
  f.connectionStrings["MirelSettings"] = "DBQ=/nonexistent/MirelSettings.mdb";
  EXPECT_EQ(f.runP("sOffsets fATSETTABLE"), "String:Offsets");
  ASSERT_EQ(f.ui.boxes.size(), 1);
  // Only the start is compared, as the text after the line break describes the failed opening and
  // is not fixed by the test. The single box also shows that the run stopped without reaching the
  // end of the listing.
  EXPECT_TRUE(f.ui.boxes[0].startsWith("E:MT80 Offsets\n")) << f.ui.boxes[0].toStdString();
}

// Drives the engine directly, without starting the session, so each line's effect can be seen
// alone.
TEST(DebuggerRows, SyntaxeModeAndClassNames) {
  DebuggerFixture f;
  Engine& engine = f.session->engine();
  // Set by hand because no run was started; otherwise the later check that the bad token clears it
  // would pass without proving anything.
  engine.running = true;
  engine.executeLine("fBAD", "Error", ExecMode::Syntaxe);
  EXPECT_EQ(f.ui.boxes, QStringList{"E:MT64\nMT67"});
  EXPECT_FALSE(engine.running);
  EXPECT_EQ(engine.className("c5"), "Plate");
  // className has its own text for a class it can't find, "Unknow1", while the literal c99 puts
  // "Unknown" on the stack. Both are expected as they stand. The kind letter must be a small c, so
  // C5 isn't found either.
  EXPECT_EQ(engine.className("c99"), "Unknow1");
  EXPECT_EQ(engine.className("C5"), "Unknow1");
  // The end of part Q keeps the items without their prompts, in their order.
  engine.state.statement = Stack::fromRows({{"Prompt", "a", {}}, {"String", "b", {}}, {"Prompt", "c", {}},
                                            {"IntegerR", "1", {}}});
  // The engine is no longer running after the bad token, yet executeLine still handles this
  // marker. From a, b, c, 1 the prompts a and c go, and b stays above 1.
  engine.executeLine("** End Q part **", "", ExecMode::Syntaxe);
  EXPECT_EQ(f.statements(), "String:b|IntegerR:1");
}

TEST(DebuggerNumbers, PlainNumbers) {
  // A plain number is written in its shortest form: no plus sign, blank, exponent or needless
  // zero, and a digit on both sides of any point. So 2.5 passes, while 5.0, 012 and .5 do not.
  for (const char* yes : {"0", "12", "-3", "2.5", "-0.25", "100"}) EXPECT_TRUE(isPlainNumber(QString(yes))) << yes;
  for (const char* no : {"012", "5.0", "5.", "+3", " 2", "3 bolts", "", "-0", "1e5", ".5"})
    EXPECT_FALSE(isPlainNumber(QString(no))) << no;
  // Reads the number at the start and ignores what follows, so "12-3" gives 12 and is not
  // calculated. Leading blanks are skipped, and text without a number gives 0, which can't be told
  // from a real 0.
  EXPECT_EQ(numericValue(u"12-3"), 12);
  EXPECT_EQ(numericValue(u" 2"), 2);
  EXPECT_EQ(numericValue(u"x"), 0);
  // Halves go to the even neighbour: 2.5 down to 2, 3.5 up to 4. Rounding halves upwards would
  // break the first of these.
  EXPECT_EQ(roundToInt(2.5), 2);
  EXPECT_EQ(roundToInt(3.5), 4);
  // Surrounding blanks are dropped and the entry is rounded as above, so " 2.5 " becomes 2.
  EXPECT_EQ(readEnteredNumber(" 2.5 ", 0.5), 2);
  EXPECT_EQ(readEnteredNumber("3.5", 0.5), 4);
  // A minimum of 0.5 turns away 0 and -4, but -4 passes with minimum 0 and 0 passes with minimum
  // 1, so the parameter does not act as a plain lower bound.
  EXPECT_EQ(readEnteredNumber("0", 0.5), std::nullopt);
  EXPECT_EQ(readEnteredNumber("-4", 0.5), std::nullopt);
  EXPECT_EQ(readEnteredNumber("-4", 0), -4);
  EXPECT_EQ(readEnteredNumber("0", 1), 0);
  // Too large a number and text that is no number both give nullopt, unlike numericValue, which
  // falls back to 0.
  EXPECT_EQ(readEnteredNumber("40000", 0), std::nullopt);
  EXPECT_EQ(readEnteredNumber("two", 0), std::nullopt);
}

TEST(DebuggerReferences, FillAttributes) {
  // References are found in either case, and ATR1 stands for the first value in the list.
  EXPECT_EQ(fillAttributes("ATR1 and atr2", {"a", "b"}), "a and b");
  // A reference without a valid number ends the filling: ATRx stays, and so does the ATR2 after
  // it, although a second value exists.
  EXPECT_EQ(fillAttributes("ATR1 ATRx ATR2", {"a", "b"}), "a ATRx ATR2");
  // A value that itself reads ATR1 goes in as plain text; the filling must end and not expand it
  // again.
  EXPECT_EQ(fillAttributes("ATR1ATR1", {"ATR1"}), "ATR1ATR1");
  // A number beyond the list is different from ATRx: ATR9 stays as written, and the filling goes
  // on to ATR1.
  EXPECT_EQ(fillAttributes("ATR9 ATR1", {"a"}), "ATR9 a");
}

}  // namespace
}  // namespace zelmo::debugger::testing
