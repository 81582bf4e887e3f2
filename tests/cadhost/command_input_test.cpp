// AutoCAD's input rules on sent text, as a table of texts and the inputs they give.
#include "cadhost/command_input.h"
#include "platform/cad/command_quoting.h"

#include <gtest/gtest.h>

using cadhost::Input;
using Kind = cadhost::Input::Kind;

namespace {

Input w(const char* t) { return {Kind::Word, QString::fromUtf8(t)}; }
Input q(const char* t) { return {Kind::Quoted, QString::fromUtf8(t)}; }
Input x(const char* t) { return {Kind::Expression, QString::fromUtf8(t)}; }

}  // namespace

namespace cadhost {
void PrintTo(const Input& in, std::ostream* os) {
  *os << int(in.kind) << ':' << '"' << in.text.toStdString() << '"';
}
}  // namespace cadhost

namespace {

struct Case {
  const char* text;
  std::vector<Input> inputs;
};

}  // namespace

TEST(CommandInput, SplitsSentTextAsTheCommandLineDoes) {
  const Case cases[] = {
      {"_aimdb\r", {w("_aimdb")}},
      {"GetLabels 1\r", {w("GetLabels"), w("1")}},
      {"(VedMontMetiz)\r", {x("(VedMontMetiz)")}},
      {"(ReadIni2 (list 2.5 3.5 \"C:\\\\f (1).ttf\" \"0\"))\r", {x("(ReadIni2 (list 2.5 3.5 \"C:\\\\f (1).ttf\" \"0\"))")}},
      // The second blank ends the object selection with an empty input.
      {"_move _G IVLK_MOVE  415,292\r", {w("_move"), w("_G"), w("IVLK_MOVE"), w(""), w("415,292")}},
      {"_MrvM4CommMarkSelAdd _G IVLK_MARK \r", {w("_MrvM4CommMarkSelAdd"), w("_G"), w("IVLK_MARK"), w("")}},
      {"_setprop 1A:2B \"note\" \"see det. 5 (A)\"\r", {w("_setprop"), w("1A:2B"), q("note"), q("see det. 5 (A)")}},
      {"_setprop 1A \"mnq\" (\"1\" \"2\" \"3\")\r", {w("_setprop"), w("1A"), q("mnq"), x("(\"1\" \"2\" \"3\")")}},
      // An empty value given as one blank, then the carriage return: an empty input at the prompt.
      {"_setprop 1A \"annot\"  \r", {w("_setprop"), w("1A"), q("annot"), w(""), w("")}},
      {"a\nb", {w("a"), w("b")}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(cadhost::splitInputs(QString::fromUtf8(c.text)), c.inputs) << c.text;
}

TEST(CommandInput, QuotedValuesSurviveWhateverTheyHold) {
  const char* hostile[] = {"a b", "x\" (command \"_erase\" \"_all\" \"\") \"", "(", ")", "\\", "line\r\nbreak", "\"", "", "Нет ()"};
  for (const char* value : hostile) {
    const QString v = QString::fromUtf8(value);
    const auto inputs = cadhost::splitInputs("_setprop 1A \"note\" " + platform::cad::quoteCommandInput(v) + "\r");
    ASSERT_EQ(inputs.size(), 4u) << value;
    EXPECT_EQ(inputs[3], (Input{Kind::Quoted, v})) << value;
  }
}

TEST(CommandInput, CommandNamesDropTheirPrefixes) {
  EXPECT_EQ(cadhost::commandName("_aimdb"), "AIMDB");
  EXPECT_EQ(cadhost::commandName("._move"), "MOVE");
  EXPECT_EQ(cadhost::commandName("GetLabels"), "GETLABELS");
}
