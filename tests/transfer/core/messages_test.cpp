// The transfer messages, byte by byte.
#include "transfer/core/messages.h"

#include <gtest/gtest.h>

namespace transfer {
namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(v));
  return b;
}

TEST(TransferMessages, CodesAreTheAgreedOnes) {
  EXPECT_EQ(quint32(ReaderMessage::Done), 1u);
  EXPECT_EQ(quint32(ReaderMessage::Start), 2u);
  EXPECT_EQ(quint32(ReaderMessage::Progress), 3u);
  EXPECT_EQ(quint32(ReaderMessage::Step), 11u);
  EXPECT_STREQ(kFrontEndClass, "Tkora2melv");
}

TEST(TransferMessages, CountsAreFourBytesLittleEndian) {
  EXPECT_EQ(encodeCount(1), bytes({1, 0, 0, 0}));
  EXPECT_EQ(encodeCount(100000), bytes({0xA0, 0x86, 0x01, 0x00}));
  EXPECT_EQ(encodeCount(-1), bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(decodeCount(bytes({0xA0, 0x86, 0x01, 0x00})), 100000);
  EXPECT_EQ(decodeCount(bytes({1, 0, 0})), std::nullopt);
  EXPECT_EQ(decodeCount(bytes({1, 0, 0, 0, 0})), std::nullopt);
}

TEST(TransferMessages, DoneCarriesThePathInA255BytePayloadEndingWithZero) {
  const QByteArray path = "/h/Tavrina/Support/~kora11.txt";
  const auto payload = encodeDone(path);
  ASSERT_TRUE(payload);
  ASSERT_EQ(payload->size(), 255);
  EXPECT_EQ(payload->left(path.size()), path);
  EXPECT_EQ(payload->mid(path.size()), QByteArray(255 - path.size(), '\0'));
  EXPECT_EQ(decodeDone(*payload), path);

  // A path of 255 bytes fills the payload (its zero byte stays in the sender's buffer) and is
  // read whole; a longer one does not fit.
  const auto longest = encodeDone(QByteArray(255, 'a'));
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->size(), 255);
  EXPECT_EQ(decodeDone(*longest), QByteArray(255, 'a'));
  EXPECT_FALSE(encodeDone(QByteArray(256, 'a')));
}

TEST(TransferMessages, FailureIsWindows1251TextEndingWithZero) {
  const QByteArray payload = encodeFailure(QStringLiteral("Нет узла 7"));
  EXPECT_EQ(payload, QByteArray("\xCD\xE5\xF2 \xF3\xE7\xEB\xE0 7", 10) + '\0');
  EXPECT_EQ(decodeFailure(payload), QStringLiteral("Нет узла 7"));
  EXPECT_EQ(encodeFailure(QString(1000, u'x')).size(), kMaxFailurePayloadSize);
}

TEST(TransferMessages, CadCommandIsKora11InUtf16FollowedBy498ZeroBytes) {
  const QByteArray payload = encodeCadCommand();
  ASSERT_EQ(payload.size(), 512);
  EXPECT_EQ(payload.left(14), bytes({'k', 0, 'o', 0, 'r', 0, 'a', 0, '1', 0, '1', 0, ' ', 0}));
  EXPECT_EQ(payload.mid(14), QByteArray(498, '\0'));
  EXPECT_EQ(decodeCadCommand(payload), QStringLiteral("kora11 "));
  EXPECT_EQ(decodeCadCommand(payload.left(13)), std::nullopt);
}

}  // namespace
}  // namespace transfer
