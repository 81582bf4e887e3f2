// The WM_COPYDATA messages of the transfer: from the reader Frendel to the front end Lumex,
// and from Lumex to the CAD window. Codes (dwData) and payload layouts; numbers little-endian.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace transfer {

// The front end's dialog registers under this window class; the reader finds it by class alone.
inline constexpr const char* kFrontEndClass = "Tkora2melv";

// dwData of the reader's messages to the front end.
enum class ReaderMessage : quint32 {
  Done = 1,      // 255 bytes: the exchange file's path, 8-bit, ending with a zero byte unless 255 long
  Start = 2,     // 4 bytes: number of elements of the project
  Progress = 3,  // 4 bytes: index (1-based) of the element about to be processed
  Failed = 4,    // the reason, 8-bit text ending with a zero byte; the transfer is over
  Step = 11,     // any payload, not read: the progress moves on by one
};

inline constexpr int kCountPayloadSize = 4;
// Done carries a 256-byte buffer of which 255 bytes travel, so a path of 255 bytes fills the
// payload and its terminating zero stays behind: the receiver takes the whole payload then.
inline constexpr int kDonePayloadSize = 255;
inline constexpr int kMaxDonePathBytes = kDonePayloadSize;
inline constexpr int kMaxFailurePayloadSize = 256;

QByteArray encodeCount(qint32 value);
// nullopt unless the payload is exactly 4 bytes.
std::optional<qint32> decodeCount(const QByteArray& payload);

// nullopt when the path is longer than kMaxDonePathBytes or holds a zero byte.
std::optional<QByteArray> encodeDone(const QByteArray& path8bit);
// The bytes before the first zero, or all of them when there is none.
QByteArray decodeDone(const QByteArray& payload);

// The reason in Windows-1251 with its zero byte, cut to fit kMaxFailurePayloadSize.
QByteArray encodeFailure(const QString& reason);
QString decodeFailure(const QByteArray& payload);

// The front end's message to the CAD window: dwData 1, a 512-byte buffer holding the UTF-16
// command text "kora11 " (the command name and one blank) followed by zero bytes.
inline constexpr quint32 kCadCommandCode = 1;
inline constexpr int kCadCommandSize = 512;
inline constexpr const char16_t* kCadCommandText = u"kora11 ";

QByteArray encodeCadCommand();
// The UTF-16 text up to the first zero character; nullopt for an odd-sized payload.
std::optional<QString> decodeCadCommand(const QByteArray& payload);

}  // namespace transfer
