// The hive file form: files as regedit writes them, exact round trips, and damaged files.
#include "platform/registry/reg_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/registry/registry.h"
#include "tests/platform/registry/file_text.h"
#include "tests/support/temp_dir.h"

namespace platform::registry {
namespace {

using testing_support::TempDir;

void expectSameTree(const KeyNode& a, const KeyNode& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.readOnly, b.readOnly) << a.name;
  ASSERT_EQ(a.values.size(), b.values.size()) << a.name;
  for (size_t i = 0; i < a.values.size(); ++i) {
    EXPECT_EQ(a.values[i].name, b.values[i].name);
    EXPECT_EQ(a.values[i].value, b.values[i].value) << a.name << " / " << a.values[i].name;
  }
  ASSERT_EQ(a.subkeys.size(), b.subkeys.size()) << a.name;
  for (size_t i = 0; i < a.subkeys.size(); ++i) expectSameTree(a.subkeys[i], b.subkeys[i]);
}

Value raw(ValueType type, std::vector<uint8_t> data) { return Value{type, std::move(data)}; }

TEST(RegFile, EveryValueSurvivesTheTextForm) {
  KeyNode root;
  root.readOnly = true;
  root.setValue("AtRoot", Value::string("r"));
  KeyNode& key = makeKey(root, {"Software", "Valmora [x]", "Ёлка"});
  key.readOnly = true;
  key.setValue("", Value::string("default"));
  key.setValue("quote\"back\\slash", Value::string("C:\\Program Files\\\"x\""));
  key.setValue("Кириллица", Value::string("Сталь С245"));
  key.setValue("empty", Value::string(""));
  key.setValue("no terminator", Value::string(u"abc", false));
  key.setValue("zero bytes", raw(ValueType::Sz, {}));
  key.setValue("odd length", raw(ValueType::Sz, {'a', 0, 0}));
  key.setValue("inner zero", Value::string(std::u16string(u"a\0b", 3)));
  key.setValue("line break", Value::string("a\nb"));
  key.setValue("lone surrogate", Value::string(std::u16string(1, char16_t(0xd800))));
  key.setValue("emoji", Value::string("🔩"));
  key.setValue("dword", Value::dword(0xdeadbeef));
  key.setValue("short dword", raw(ValueType::Dword, {1, 2}));
  key.setValue("expand", raw(ValueType::ExpandSz, Value::string("%PATH%").data));
  key.setValue("multi", raw(ValueType::MultiSz, {'a', 0, 0, 0, 0, 0}));
  key.setValue("odd type", raw(ValueType(0x2000b), {7}));
  std::vector<uint8_t> big(300);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i);
  key.setValue("big", raw(ValueType::Binary, big));
  makeKey(root, {"Software", "Empty key"});

  const std::string text = writeRegText(root, "HKEY_CURRENT_USER");
  RegParseResult parsed = parseRegText(text, "HKEY_CURRENT_USER");
  ASSERT_TRUE(parsed.root) << parsed.errorLine << ": " << parsed.error << "\n" << text;
  expectSameTree(*parsed.root, root);
  EXPECT_EQ(writeRegText(*parsed.root, "HKEY_CURRENT_USER"), text);

  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Valmora [x]\\Ёлка]\n;readonly\n@=\"default\"\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("\"Кириллица\"=\"Сталь С245\"\n"), std::string::npos);
}

TEST(RegFile, ReadsWhatRegeditWrites) {
  const std::string text =
      "\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_CLASSES_ROOT\\CLSID\\{4996A28C-5085-4349-8D86-81F00F3376F5}\\InprocServer32]\r\n"
      "; written by hand\r\n"
      "@=\"C:\\\\Program Files\\\\Valmora\\\\Server.dll\"\r\n"
      "\"ThreadingModel\"  =  \"Apartment\"\r\n"
      "\"Big\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
      "  17,18\r\n"
      "\"Paths\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
      "\"Count\"=dword:0000001A\r\n";
  RegParseResult parsed = parseRegText(text, "HKEY_CLASSES_ROOT");
  ASSERT_TRUE(parsed.root) << parsed.errorLine << ": " << parsed.error;
  const KeyNode* key = findKey(*parsed.root, {"clsid", "{4996a28c-5085-4349-8d86-81f00f3376f5}", "InprocServer32"});
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->readOnly) << "a comment that is not the marker";
  EXPECT_EQ(parseRegText(text.substr(0, text.size() - 4), "HKEY_CLASSES_ROOT").error, "a malformed hex number");
  EXPECT_EQ(key->findValue("")->value.utf8(), "C:\\Program Files\\Valmora\\Server.dll");
  EXPECT_EQ(key->findValue("threadingmodel")->value.utf8(), "Apartment");
  EXPECT_EQ(key->findValue("Big")->value.data.size(), 25u);
  EXPECT_EQ(key->findValue("Big")->value.data.back(), 0x18);
  EXPECT_EQ(key->findValue("Paths")->value.type, ValueType::MultiSz);
  EXPECT_EQ(key->findValue("Count")->value.asDword(), 26u);
}

TEST(RegFile, ReadsUtf16Exports) {
  const std::u16string text = u"\xfeffWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Путь]\r\n\"Имя\"=\"Значение\"\r\n";
  std::string bytes;
  for (char16_t c : text) bytes += {char(c & 0xff), char(c >> 8)};
  RegParseResult parsed = parseRegText(bytes, "HKEY_CURRENT_USER");
  ASSERT_TRUE(parsed.root) << parsed.error;
  const KeyNode* key = findKey(*parsed.root, {"путь"});
  ASSERT_TRUE(key);
  EXPECT_EQ(key->findValue("ИМЯ")->value.utf8(), "Значение");
}

struct DamagedFile {
  const char* what;
  std::string text;
};

TEST(RegFile, DamagedFilesAreRefusedAndNeverOverwritten) {
  const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n";
  const DamagedFile cases[] = {
      {"empty", ""},
      {"garbage", "\x7f" "ELF\x02\x01\x01 garbage"},
      {"other first line", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n"},
      {"cut in a header", head + "[HKEY_CURRENT_USER\\Soft"},
      {"cut in a text", head + "\"a\"=\"abc"},
      {"cut in a dword", head + "\"a\"=dword:000004"},
      {"cut in hex continuation", head + "\"a\"=hex:00,01,\\\n"},
      {"cut after a comma", head + "\"a\"=hex:00,01,"},
      {"half a hex byte", head + "\"a\"=hex:00,1"},
      {"unknown escape", head + "\"a\"=\"C:\\Temp\""},
      {"other hive", head + "[HKEY_LOCAL_MACHINE\\Software]\n"},
      {"empty key part", head + "[HKEY_CURRENT_USER\\Software\\\\X]\n"},
      {"value before any key", "Windows Registry Editor Version 5.00\n\n\"a\"=\"b\"\n"},
      {"not UTF-8", head + "\"a\"=\"\xcf\xf3\xf2\xfc\xff\"\n"},
      {"unknown form", head + "\"a\"=qword:1\n"},
  };
  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parseRegText(c.text, "HKEY_CURRENT_USER").root);

    TempDir dir;
    Registry reg(dir.path());
    writeFile(dir / "HKCU.reg", c.text);
    Value value;
    std::string name;
    EXPECT_EQ(reg.keyExists(Hive::CurrentUser, "Software"), Status::BadFile);
    EXPECT_EQ(reg.getValue(Hive::CurrentUser, "Software", "a", value), Status::BadFile);
    EXPECT_EQ(reg.enumKey(Hive::CurrentUser, "", 0, name), Status::BadFile);
    EXPECT_EQ(reg.setValue(Hive::CurrentUser, "Software", "a", Value::string("new")), Status::BadFile);
    EXPECT_EQ(reg.deleteTree(Hive::CurrentUser, "Software"), Status::BadFile);
    EXPECT_EQ(readFile(dir / "HKCU.reg"), c.text);
    EXPECT_EQ(reg.hiveFileProblem(Hive::CurrentUser).kind, HiveFileProblem::Kind::Damaged);
    EXPECT_TRUE(reg.hiveFileProblem(Hive::CurrentUser).text.starts_with((dir / "HKCU.reg").string() + ":"));
    EXPECT_EQ(reg.hiveFileProblem(Hive::LocalMachine).kind, HiveFileProblem::Kind::None);
    EXPECT_EQ(reg.keyExists(Hive::LocalMachine, "Software"), Status::NotFound) << "other hives still work";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace platform::registry
