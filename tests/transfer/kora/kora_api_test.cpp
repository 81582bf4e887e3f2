// The analysis library over project files: the sample frame, the record limits, and a clear
// message for every kind of malformed file.
#include "transfer/kora/kora_api.h"

#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <QFile>

#include <cstring>
#include <gtest/gtest.h>

namespace transfer::kora {
namespace {

QString samplePath() {
  return QString::fromStdString((testing_support::sourceDir() / "samples/projects/frame.spr").string());
}

class ProjectText {
 public:
  explicit ProjectText(const QByteArray& text) {
    QFile f(path());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QString path() const { return QString::fromStdString((dir_ / "test.spr").string()); }

 private:
  testing_support::TempDir dir_;
};

TEST(KoraApi, ReadsTheSampleFrame) {
  CKoraAPI kora;
  kora.Init();
  ASSERT_EQ(kora.ReadProject(samplePath()), 0) << kora.LastError().toStdString();
  ASSERT_EQ(kora.GetElemQuantity(), 13);
  int rods = 0;
  for (int e = 1; e <= 13; ++e) rods += kora.GetElemClass(e) == 1;
  EXPECT_EQ(rods, 10);
  EXPECT_EQ(kora.GetElemClass(11), 2);
  EXPECT_EQ(kora.GetRigidElemRod(11), nullptr);

  const KORA_SECTION* beam = kora.GetRigidElemRod(3);
  ASSERT_NE(beam, nullptr);
  EXPECT_STREQ(beam->name, "\xC4\xE2\xF3\xF2\xE0\xE2\xF0 35\xC1\x31") << "\"Двутавр 35Б1\" in Windows-1251";
  EXPECT_STREQ(beam->material, "\xD1\x32\x35\x35");
  EXPECT_EQ(beam->type, 2);
  EXPECT_EQ(beam->rigidKind, 1);
  EXPECT_EQ(beam->rigid[0], 150.0);

  ASSERT_EQ(kora.GetElemQuantityNode(3), 2);
  const int* nodes = kora.GetElemNode(3);
  ASSERT_NE(nodes, nullptr);
  const CK* end = kora.GetCoord(nodes[1]);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->x, 6000.0);
  EXPECT_EQ(end->z, 4000.0);
  EXPECT_EQ(kora.GetCoord(99), nullptr);

  char name[kCornerNameSize] = {};
  int kind = -1;
  double values[2] = {0.0, 0.0};
  EXPECT_FALSE(kora.GetCorner(3, name, &kind, values)) << "the beam has no corner";
  EXPECT_EQ(kind, -1);
  EXPECT_TRUE(kora.GetCorner(9, name, &kind, values));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(values[0], 45.5);

  kora.Delete();
  EXPECT_EQ(kora.GetElemQuantity(), 0);
  EXPECT_EQ(kora.GetRigidElemRod(3), nullptr);
}

TEST(KoraApi, CutsNamesToTheirRecordsRoomAndKnowsRodsWithoutNodes) {
  const QByteArray longName(300, 'N');
  ProjectText text("KORA-PROJECT 1\nSECTION 1 \"" + longName + "\" \"Steel grade 12345\" 0\n"
                   "ROD 1 1\nCORNER 1 0 0 0 \"" + QByteArray(150, 'c') + "\"\n");
  CKoraAPI kora;
  ASSERT_EQ(kora.ReadProject(text.path()), 0) << kora.LastError().toStdString();
  const KORA_SECTION* s = kora.GetRigidElemRod(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::strlen(s->name), 259u);
  EXPECT_STREQ(s->material, "Steel grade 123");
  EXPECT_EQ(kora.GetElemNode(1), nullptr);
  EXPECT_EQ(kora.GetElemQuantityNode(1), 0);
  char name[kCornerNameSize + 8];
  std::memset(name, 'x', sizeof name);
  int kind = -1;
  double values[2] = {};
  ASSERT_TRUE(kora.GetCorner(1, name, &kind, values));
  EXPECT_EQ(std::strlen(name), 99u);
  EXPECT_EQ(name[kCornerNameSize], 'x') << "nothing is written past the caller's 100 bytes";
}

struct Malformed {
  const char* text;
  const char* message;  // the end of LastError()
};

TEST(KoraApi, MalformedProjectsFailWithFileLineAndReason) {
  const QByteArray head = "KORA-PROJECT 1\nNODE 1 0 0 0\nNODE 2 0 0 1\nSECTION 1 \"I 20B1\" \"C245\" 3\n";
  const Malformed cases[] = {
      {"", "test.spr: файл пуст"},
      {"ROD 1 1 1 2\n", "строка 1: это не проект Kora: первая запись должна быть KORA-PROJECT 1"},
      {"KORA-PROJECT 2\n", "строка 1: неизвестная версия формата, поддерживается 1"},
      {"NODE 3 0 0 x\n", "строка 5: z \"x\" не число"},
      {"NODE 3 0 0 inf\n", "строка 5: z \"inf\" не число"},
      {"NODE 1 5 5 5\n", "строка 5: узел 1 задан дважды"},
      {"ROD 1 1 1 7\n", "строка 5: нет узла 7"},
      {"ROD 1 2 1 2\n", "строка 5: нет сечения 2"},
      {"ROD 1 1 1\n", "строка 5: ROD: нужно 2 поля (без узлов) или 4"},
      {"ROD 2 1 1 2\n", "test.spr: нет элемента 1"},
      {"ROD 1 1 1 2\nROD 1 1 2 1\n", "строка 6: элемент 1 задан дважды"},
      {"ELEMENT 1 1 1 2\n", "строка 5: стержни задаются записью ROD"},
      {"ELEMENT 1 2 1 2\nRIGID 1 0 1 2 3 4\n", "строка 6: RIGID: стержень 1 не задан выше"},
      {"SECTION 2 \"I 20\" C245\n", "строка 5: SECTION: нужно полей: 4"},
      {"SECTION 2 \"I 20 C245 3\n", "строка 5: нет закрывающей кавычки"},
      {"SECTION 2 \"雪\" C245 3\n", "строка 5: сечение \"雪\" содержит знаки вне кодировки Windows-1251"},
      {"BEAM 1 1 1 2\n", "строка 5: неизвестная запись \"BEAM\""},
  };
  for (const Malformed& c : cases) {
    const bool whole = std::strncmp(c.message, "строка 1:", std::strlen("строка 1:")) == 0 ||
                       QByteArray(c.text).isEmpty();
    ProjectText text(whole ? QByteArray(c.text) : head + c.text);
    CKoraAPI kora;
    EXPECT_NE(kora.ReadProject(text.path()), 0) << c.text;
    EXPECT_TRUE(kora.LastError().endsWith(QString::fromUtf8(c.message)))
        << c.text << " gave: " << kora.LastError().toStdString();
    EXPECT_EQ(kora.GetElemQuantity(), 0);
  }
  CKoraAPI kora;
  EXPECT_NE(kora.ReadProject(QStringLiteral("/no/such/project.spr")), 0);
  EXPECT_TRUE(kora.LastError().contains(QStringLiteral("/no/such/project.spr")));
}

// A named pipe, or a link to one, chosen as the project is refused at once with its name.
TEST(KoraApi, ANamedPipeIsRefusedAtOnce) {
  testing_support::TempDir dir;
  const testing_support::NamedPipe pipe(dir / "frame.spr");
  for (const std::filesystem::path& file : {pipe.path(), pipe.link()}) {
    const QString path = QString::fromStdString(file.string());
    CKoraAPI kora;
    EXPECT_TRUE(pipe.returnsAtOnce([&] { EXPECT_NE(kora.ReadProject(path), 0); }));
    EXPECT_EQ(kora.LastError(), QStringLiteral("Не удалось открыть проект \"%1\": это именованный канал, а не обычный файл").arg(path));
  }
}

TEST(KoraApi, QuotedNamesKeepBlanksAndDoubledQuotes) {
  ProjectText text("KORA-PROJECT 1\n# comment\n\n  SECTION 1 \"Труба 89\"\"x4\" \"\" 7\nROD 1 1\n");
  CKoraAPI kora;
  ASSERT_EQ(kora.ReadProject(text.path()), 0) << kora.LastError().toStdString();
  EXPECT_STREQ(kora.GetRigidElemRod(1)->name, "\xD2\xF0\xF3\xE1\xE0 89\"x4");
  EXPECT_STREQ(kora.GetRigidElemRod(1)->material, "");
}

}  // namespace
}  // namespace transfer::kora
