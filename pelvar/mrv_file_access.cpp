// MrvFileAccess: opening a text file and decoding it by its byte-order mark.
#include "pelvar/mrv_file_access.h"

#include <string>
#include <unistd.h>
#include <vector>

#include "common/read_file.h"
#include "pelvar/narrow_text.h"

namespace pelvar {

namespace {

// Text mode turns each CR LF into LF, as the platform's text streams do.
template <typename String>
void dropCarriageReturns(String& text) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[out++] = text[i];
  }
  text.resize(out);
}

}  // namespace

MrvFileAccess::MrvFileAccess(const MrvString& path, const MrvString& mode) {
  if (path.IsEmpty()) return;
  textMode_ = mode.FindChar(u'b') < 0;
  // A named pipe, a device or a socket is refused at once: reading one could wait for ever.
  const int fd = common::openRegularFile(path.ToUtf8());
  if (fd < 0) return;
  stream_ = fdopen(fd, "rb");
  if (!stream_) ::close(fd);
}

MrvFileAccess::~MrvFileAccess() {
  if (stream_) std::fclose(stream_);
}

long MrvFileAccess::Size() const {
  if (!stream_) return 0;
  const long here = std::ftell(stream_);
  std::fseek(stream_, 0, SEEK_END);
  const long size = std::ftell(stream_);
  std::fseek(stream_, here, SEEK_SET);
  return size;
}

int MrvFileAccess::ReadAll(MrvString& out, int n) {
  if (!stream_ || n < 0) return 0;
  std::rewind(stream_);
  unsigned char mark[3] = {0, 0, 0};
  const std::size_t markRead = std::fread(mark, 1, 2, stream_);
  const bool little = markRead == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
  const bool big = markRead == 2 && mark[0] == 0xFE && mark[1] == 0xFF;
  if (little || big) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 2);
    const std::size_t units = std::fread(bytes.data(), 2, static_cast<std::size_t>(n), stream_);
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i) {
      const unsigned char first = bytes[2 * i], second = bytes[2 * i + 1];
      text[i] = big ? static_cast<char16_t>(first << 8 | second) : static_cast<char16_t>(second << 8 | first);
    }
    if (textMode_) dropCarriageReturns(text);
    out.Assign(text);
    return static_cast<int>(units);
  }
  if (markRead == 2 && std::fread(mark + 2, 1, 1, stream_) == 1 && mark[0] == 0xEF && mark[1] == 0xBB &&
      mark[2] == 0xBF) {
    std::string bytes(static_cast<std::size_t>(n), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream_));
    std::u16string text = utf8ToWide(bytes);
    if (textMode_) dropCarriageReturns(text);
    out.Assign(text);
    return static_cast<int>(text.size());
  }
  std::rewind(stream_);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream_));
  const int read = static_cast<int>(bytes.size());
  if (textMode_) dropCarriageReturns(bytes);
  out.FromNarrow(bytes);
  return read;
}

}  // namespace pelvar
