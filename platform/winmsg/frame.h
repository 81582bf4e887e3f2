// The bytes that travel between windows: one frame per connection (a posted message or a
// WM_COPYDATA), and for WM_COPYDATA one reply. All numbers little-endian.
#pragma once

#include "platform/winmsg/winmsg.h"

#include <QByteArray>

namespace platform::winmsg::wire {

// Header: u32 magic, u32 kind, u64 sender handle.
// Posted message: header, u32 msg, u64 wParam, i64 lParam.
// WM_COPYDATA: header, u32 code (dwData), u32 size (cbData), size payload bytes.
inline constexpr quint32 kMagic = 0x4D575353;  // "SSWM"
inline constexpr qsizetype kHeaderSize = 16;

enum class Kind : quint32 { Post = 1, CopyData = 2 };

struct Frame {
  Kind kind = Kind::Post;
  Hwnd from = 0;
  quint32 msg = 0;  // the message number, or the WM_COPYDATA code
  quint64 wParam = 0;
  qint64 lParam = 0;
  QByteArray payload;
};

QByteArray encodePost(Hwnd from, quint32 msg, quint64 wParam, qint64 lParam);
QByteArray encodeCopyData(Hwnd from, quint32 code, const QByteArray& payload);

enum class Decoded { Incomplete, Malformed, Complete };
// Reads one frame from the start of buffer. Malformed: wrong magic, unknown kind, or a payload
// larger than kMaxPayload (found from the header alone, before the payload arrives).
Decoded decode(const QByteArray& buffer, Frame& out);
// The bytes a decoded frame took at the start of the buffer.
qsizetype encodedSize(const Frame& frame);

// Reply to WM_COPYDATA: u32 status, i64 result.
enum class ReplyStatus : quint32 { Handled = 1, Refused = 2 };
inline constexpr qsizetype kReplySize = 12;
QByteArray encodeReply(ReplyStatus status, qint64 result);
bool decodeReply(const char* bytes, ReplyStatus& status, qint64& result);

}  // namespace platform::winmsg::wire
