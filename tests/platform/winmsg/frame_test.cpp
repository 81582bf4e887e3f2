// Frame decoding: every truncation waits for more, every corruption is rejected, never a crash.
#include "platform/winmsg/frame.h"

#include <gtest/gtest.h>

using namespace platform::winmsg;

TEST(WinMsgFrame, TruncatedFramesAreIncompleteAndWholeOnesDecode) {
  const QByteArray frames[] = {wire::encodeCopyData(0xBEEF, 7, QByteArray("payload\0x", 9)),
                               wire::encodePost(0, 3024, 1, -1)};
  for (const QByteArray& bytes : frames) {
    wire::Frame f;
    for (qsizetype n = 0; n < bytes.size(); ++n)
      EXPECT_EQ(wire::decode(bytes.left(n), f), wire::Decoded::Incomplete) << n;
    ASSERT_EQ(wire::decode(bytes, f), wire::Decoded::Complete);
  }
  wire::Frame f;
  ASSERT_EQ(wire::decode(frames[0], f), wire::Decoded::Complete);
  EXPECT_EQ(f.kind, wire::Kind::CopyData);
  EXPECT_EQ(f.from, 0xBEEFu);
  EXPECT_EQ(f.msg, 7u);
  EXPECT_EQ(f.payload, QByteArray("payload\0x", 9));
  ASSERT_EQ(wire::decode(frames[1], f), wire::Decoded::Complete);
  EXPECT_EQ(f.kind, wire::Kind::Post);
  EXPECT_EQ(f.msg, 3024u);
  EXPECT_EQ(f.wParam, 1u);
  EXPECT_EQ(f.lParam, -1);
}

TEST(WinMsgFrame, CorruptFramesAreMalformed) {
  QByteArray badMagic = wire::encodePost(0, 1, 0, 0);
  badMagic[0] = 'X';
  QByteArray badKind = wire::encodePost(0, 1, 0, 0);
  badKind[4] = 9;
  QByteArray tooBig = wire::encodeCopyData(0, 1, {});
  const quint32 size = kMaxPayload + 1;
  memcpy(tooBig.data() + 20, &size, 4);
  wire::Frame f;
  EXPECT_EQ(wire::decode(badMagic, f), wire::Decoded::Malformed);
  EXPECT_EQ(wire::decode(badMagic.left(4), f), wire::Decoded::Malformed);
  EXPECT_EQ(wire::decode(badKind, f), wire::Decoded::Malformed);
  EXPECT_EQ(wire::decode(tooBig, f), wire::Decoded::Malformed);
}

TEST(WinMsgFrame, RepliesRoundTripAndUnknownStatusIsRejected) {
  wire::ReplyStatus s;
  qint64 v = 0;
  const QByteArray reply = wire::encodeReply(wire::ReplyStatus::Handled, -5);
  ASSERT_EQ(reply.size(), wire::kReplySize);
  ASSERT_TRUE(wire::decodeReply(reply.constData(), s, v));
  EXPECT_EQ(s, wire::ReplyStatus::Handled);
  EXPECT_EQ(v, -5);
  EXPECT_FALSE(wire::decodeReply(QByteArray(wire::kReplySize, '\0').constData(), s, v));
}
