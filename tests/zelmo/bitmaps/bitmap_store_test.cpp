// The joint-picture store on the sample installation: keys, pictures, library resources.
#include "zelmo/bitmaps/bitmap_file.h"
#include "zelmo/bitmaps/bitmap_library.h"
#include "zelmo/bitmaps/bitmap_store.h"
#include "zelmo/bitmaps/dll_bitmaps.h"

#include "platform/db/db.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"
#include "tests/support/temp_dir.h"
#include "tests/zelmo/bitmaps/damaged_library.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

namespace zelmo::bitmaps {
namespace {

namespace fs = std::filesystem;

QString sqlite3(const fs::path& file, const QString& sql) {
  QProcess p;
  p.start("sqlite3", {QString::fromStdString(file.string()), sql});
  p.waitForFinished();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A bitmap file of 16 bytes of pixels under a header that claims width by height pixels,
// with the info header (40 bytes) or the core header of the first bitmaps (12 bytes).
QByteArray bitmapClaiming(qint32 width, qint32 height, bool core = false) {
  QByteArray bytes(core ? 26 : 54, '\0');
  auto* data = reinterpret_cast<uchar*>(bytes.data());
  data[0] = 'B';
  data[1] = 'M';
  qToLittleEndian<quint32>(bytes.size() + 16, data + 2);
  qToLittleEndian<quint32>(bytes.size(), data + 10);
  qToLittleEndian<quint32>(core ? 12 : 40, data + 14);
  if (core) {
    qToLittleEndian<quint16>(quint16(width), data + 18);
    qToLittleEndian<quint16>(quint16(height), data + 20);
    qToLittleEndian<quint16>(1, data + 22);
    qToLittleEndian<quint16>(24, data + 24);
  } else {
    qToLittleEndian<qint32>(width, data + 18);
    qToLittleEndian<qint32>(height, data + 22);
    qToLittleEndian<quint16>(1, data + 26);
    qToLittleEndian<quint16>(24, data + 28);
  }
  return bytes + QByteArray(16, '\0');
}

QByteArray saved(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A 4 by 2 picture of 256 colours whose pixels are run-length coded as `codes`.
QByteArray runLengthBitmap(const QByteArray& codes) {
  QByteArray bytes(54 + 1024, '\0');
  auto* data = reinterpret_cast<uchar*>(bytes.data());
  data[0] = 'B';
  data[1] = 'M';
  qToLittleEndian<quint32>(bytes.size() + codes.size(), data + 2);
  qToLittleEndian<quint32>(bytes.size(), data + 10);
  qToLittleEndian<quint32>(40, data + 14);
  qToLittleEndian<qint32>(4, data + 18);
  qToLittleEndian<qint32>(2, data + 22);
  qToLittleEndian<quint16>(1, data + 26);
  qToLittleEndian<quint16>(8, data + 28);
  qToLittleEndian<quint32>(1, data + 30);  // eight bits a pixel, run-length coded
  qToLittleEndian<quint32>(codes.size(), data + 34);
  return bytes + codes;
}

// A file that holds no picture that can be read is refused with why; one whose header claims
// more pixels than memory may hold is refused for that, before its pixels are read. A BMP file
// cut short anywhere, or a picture of another kind, is refused too: the pixels it lacks are not
// made up.
TEST(ReadBitmapFile, SaysWhyAFileGivesNoPicture) {
  const testing_support::TempDir dir;
  const QString tooLarge = QStringLiteral("more than a picture may have (%1 MB in memory).").arg(QImageReader::allocationLimit());
  QImage joint(64, 48, QImage::Format_RGB32);
  joint.fill(Qt::darkCyan);
  const QByteArray bmp = saved(joint, "BMP");
  ASSERT_EQ(bmp.size(), 54 + 64 * 48 * 3);
  QImage indexed(64, 48, QImage::Format_Indexed8);
  indexed.setColorCount(256);
  indexed.fill(7);
  const QByteArray indexedBmp = saved(indexed, "BMP");
  const QByteArray runs("\x04\x01\x00\x00\x04\x02\x00\x01", 8);  // four of colour 1, a row's end, four of 2, the end
  const struct {
    const char* file;
    QByteArray bytes;
    QString why;  // after "file: "; empty: read
  } cases[] = {
      {"huge.bmp", bitmapClaiming(100000, 100000), "its header claims 100000 by 100000 pixels, " + tooLarge},
      {"upside.bmp", bitmapClaiming(100000, -100000), "its header claims 100000 by 100000 pixels, " + tooLarge},
      {"widest.bmp", bitmapClaiming(2147483647, 2147483647),
       "its header claims 2147483647 by 2147483647 pixels, " + tooLarge},
      {"text.bmp", "not a picture", "it holds no picture that can be read ("},
      {"small.bmp", bitmapClaiming(2, 2), ""},
      {"core.bmp", bitmapClaiming(2, 2, true), ""},
      {"joint.bmp", bmp, ""},
      {"first100.bmp", bmp.left(100), "it is cut short: its 64 by 48 pixels take 9216 bytes, it holds 46 of them."},
      {"lastbyte.bmp", bmp.chopped(1), "it is cut short: its 64 by 48 pixels take 9216 bytes, it holds 9215 of them."},
      {"tall.bmp", bitmapClaiming(2, 3000),
       "it is cut short: its 2 by 3000 pixels take 24000 bytes, it holds 16 of them."},
      {"header.bmp", bmp.left(30), "it is cut short within its header."},
      {"colours.bmp", indexedBmp.left(54 + 500), "it is cut short within its colour table."},
      {"indexed.bmp", indexedBmp, ""},
      {"runs.bmp", runLengthBitmap(runs), ""},
      {"runscut.bmp", runLengthBitmap(runs.left(5)), "it is cut short: its coded pixels end before the picture does."},
      {"png.bmp", saved(joint, "PNG"), "it is no BMP file: it holds a picture in PNG format."},
  };
  for (const auto& c : cases) {
    const QString file = QString::fromStdString((dir / c.file).string());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    out.close();
    QString error;
    const QImage image = readBitmapFile(file, &error);
    EXPECT_EQ(image.isNull(), !c.why.isEmpty()) << c.file;
    EXPECT_TRUE(c.why.isEmpty() ? error.isEmpty() : error.startsWith(file + ": " + c.why)) << c.file << ": " << error.toStdString();
  }
  EXPECT_EQ(readBitmapFile(QString::fromStdString((dir / "joint.bmp").string()), nullptr), joint);
  const QImage runLength = readBitmapFile(QString::fromStdString((dir / "runs.bmp").string()), nullptr);
  ASSERT_EQ(runLength.size(), QSize(4, 2));
  EXPECT_EQ(runLength.pixelIndex(0, 1), 1);  // the rows are stored bottom first
  EXPECT_EQ(runLength.pixelIndex(3, 0), 2);
}

TEST(NextFreeKey, FirstGapOrAfterTheLast) {
  const struct {
    QList<int32_t> keys, reserved;
    int32_t next;
  } cases[] = {
      {{1, 2, 3, 5}, {}, 4}, {{1, 2, 3}, {}, 4}, {{2, 3}, {}, 1}, {{}, {}, 1},
      {{1, 2, 3, 5}, {4}, 6},  // a key rules still name is not handed out again
      {{5, 1, 2}, {}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(nextFreeKey(c.keys, c.reserved), c.next);
}

TEST(SplitPath, FolderBaseNameAndExtension) {
  const struct {
    QString path, folder, base, extension;
  } cases[] = {
      {"C:\\pic\\joint.a.bmp", "C:\\pic", "joint.a", "bmp"},
      {"joint", "", "joint", ""},
      {"C:\\pic\\.bmp", "C:\\pic", "C:\\pic\\.bmp", "bmp"},
  };
  for (const auto& c : cases) {
    const SplitPathResult r = splitPath(c.path);
    EXPECT_EQ(r.folder, c.folder) << c.path.toStdString();
    EXPECT_EQ(r.baseName, c.base) << c.path.toStdString();
    EXPECT_EQ(r.extension, c.extension) << c.path.toStdString();
  }
}

class BitmapStoreTest : public ::testing::Test {
 protected:
  fs::path data() const { return sample.hostRoot() / "Tavrina" / "Data"; }
  QString bitmaps() const { return "DBQ=" + QString::fromStdString((data() / "MirelBitmaps.mdb").string()); }
  QString rules() const { return "DBQ=" + QString::fromStdString((data() / "MirelRules.mdb").string()); }
  QString bin() const { return QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin").string()); }

  testing_support::SampleInstallation sample;
};

TEST_F(BitmapStoreTest, SamplePicturesAreListedAndDrawn) {
  BitmapLibrary library(bitmaps(), bin());
  const QList<LibraryEntry> entries = library.entries();
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(entries.first().name, "End plate");
  EXPECT_TRUE(entries.first().storedInDatabase);
  EXPECT_EQ(library.read(entries.first().key).size(), QSize(120, 80));
  EXPECT_TRUE(library.read(424242).isNull());
}

TEST_F(BitmapStoreTest, AddStoreReadRenameDelete) {
  BitmapLibrary library(bitmaps(), bin());
  BitmapStore store(bitmaps(), rules());
  QImage image(10, 7, QImage::Format_RGB32);
  image.fill(Qt::red);
  const int32_t key = library.write(image, "Red", "New group", store.nextFreeKey());
  EXPECT_EQ(library.read(key).size(), QSize(10, 7));
  store.rename(key, "Scarlet");
  EXPECT_EQ(sqlite3(data() / "MirelBitmaps.mdb", "SELECT RunName FROM \"New group\""), "Scarlet");
  EXPECT_TRUE(store.remove(key));
  EXPECT_EQ(sqlite3(data() / "MirelBitmaps.mdb", QString("SELECT count(*) FROM \"New group\"; SELECT count(*) FROM BitmapIndex WHERE Key = %1").arg(key)), "0\n0");
  EXPECT_FALSE(store.remove(key));
}

TEST_F(BitmapStoreTest, LibraryResourcesAreListedIndexedAndRead) {
  const QString dll = bin() + "/JointLibrary.dll";
  EXPECT_EQ(listDllBitmaps(dll), (QStringList{"JOINT_A", "101"}));  // directory order: names first
  QString why;
  EXPECT_TRUE(listDllBitmaps(bin() + "/missing.dll", &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
  BitmapStore store(bitmaps(), rules());
  const int32_t key = store.nextFreeKey();
  store.addLibraryRow(key, "JOINT_A", "JointLibrary");
  EXPECT_FALSE(BitmapLibrary(bitmaps(), bin()).read(key).isNull());
  EXPECT_TRUE(store.remove(key));  // only its index row
}

// A resource whose header claims more rows than the resource holds gives no picture, as a BMP
// file cut short does: the rows it lacks are not made up.
TEST_F(BitmapStoreTest, ALibraryResourceCutShortGivesNoPicture) {
  ASSERT_TRUE(writeDamagedLibrary(bin(), bin() + "/Damaged.dll"));
  BitmapStore store(bitmaps(), rules());
  const int32_t key = store.nextFreeKey();
  store.addLibraryRow(key, "JOINT_A", "Damaged");
  EXPECT_TRUE(BitmapLibrary(bitmaps(), bin()).read(key).isNull());
  QString why;
  EXPECT_TRUE(readDllBitmap(bin() + "/Damaged.dll", "101", &why).isNull());
  EXPECT_EQ(why, bin() +
                     "/Damaged.dll: bitmap 101: it is cut short: its 120 by 800 pixels take 288000 bytes, it holds "
                     "28800 of them.");
  EXPECT_FALSE(readDllBitmap(bin() + "/JointLibrary.dll", "101").isNull());
  EXPECT_TRUE(readDllBitmap(bin() + "/JointLibrary.dll", "102", &why).isNull());
  EXPECT_EQ(why, bin() + "/JointLibrary.dll: bitmap 102: it is no bitmap resource of the file.");
}

TEST_F(BitmapStoreTest, KeysInUseAreKnownAndRekeyingChecksTheDatabase) {
  platform::db::Connection(rules()).execute("UPDATE RulesNew SET BitmapKey = 0");
  platform::db::Connection(rules()).execute("UPDATE RulesNew SET BitmapKey = 1003 WHERE JointID = 'BC_EndPlate'");
  platform::db::Connection(rules()).execute(
      "UPDATE RulesNew SET A = 'i1 i1 i1 i20 i100 i1200 i-1 s1005 i2 i1 i1 i20 i100 i1200 i4 s1006' WHERE JointID = 'BB_Notched'");
  BitmapStore store(bitmaps(), rules());
  EXPECT_EQ(store.rulesUsing(1003), QStringList{"BC_EndPlate"});
  EXPECT_EQ(store.rulesUsing(1005), QStringList{"BB_Notched"});
  EXPECT_TRUE(store.rulesUsing(1006).isEmpty());  // an integer item's source is no picture
  EXPECT_THROW(store.changeKey(1001, 1002), BitmapStoreError);
  EXPECT_THROW(store.changeKey(1001, -4), BitmapStoreError);
  store.changeKey(1001, 7);
  EXPECT_EQ(sqlite3(data() / "MirelBitmaps.mdb", "SELECT BitmapId FROM BitmapIndex WHERE Key = 7"), "1");
  EXPECT_THROW(store.changeKey(1001, 8), BitmapStoreError);  // gone since
}

}  // namespace
}  // namespace zelmo::bitmaps
