// Reads a whole text file into an MrvString, recognising its byte-order mark.
#pragma once

#include <cstdio>

#include "pelvar/mrv_string.h"

namespace pelvar {

class MrvFileAccess {
 public:
  // Opens the file for reading; an empty path opens nothing and a failed open, or a path that
  // names no regular file (a named pipe, ...), leaves IsOpen() false. A mode without "b" is text mode: CR LF arrives as LF.
  MrvFileAccess(const MrvString& path, const MrvString& mode);
  virtual ~MrvFileAccess();
  MrvFileAccess(const MrvFileAccess&) = delete;
  MrvFileAccess& operator=(const MrvFileAccess&) = delete;

  bool IsOpen() const { return stream_ != nullptr; }
  // Size of the open file in bytes (0 when not open).
  long Size() const;

  // Reads up to n units (UTF-16 file) or bytes (other files) as text: FF FE is UTF-16
  // little-endian, FE FF UTF-16 big-endian, EF BB BF UTF-8, and anything else 8-bit text of
  // the system code page. Returns the number of elements of the final read.
  int ReadAll(MrvString& out, int n);

 private:
  std::FILE* stream_ = nullptr;
  bool textMode_ = true;
};

}  // namespace pelvar
