// The system's causes of failed file operations, and the update's stop at the limit of open files.
#include "pelvar/update/system_failures.h"

#include <cerrno>

#include "pelvar/open_files_limit.h"
#include "pelvar/report_message.h"

namespace pelvar::update {

namespace {

bool& limitNoted() {
  static bool noted = false;  // one thread runs the update
  return noted;
}

}  // namespace

MrvString SystemCauseWords(int systemError) {
  switch (systemError) {
    case EIO: return u"the disk failed to read or write it";
    case EROFS: return u"its file system has become read-only";
    case EFBIG: return u"it has reached the largest size a file may have here (the file-size limit)";
    case ENOSPC: return u"the disk is full";
    default: return MrvString();
  }
}

void NoteDescriptorLimit() {
  if (limitNoted()) return;
  limitNoted() = true;
  ReportMessage(u"The database update stops: " + OpenFilesLimitWords() +
                u"; the patches not yet applied are tried again at the next start.");
}

bool DescriptorLimitReached() { return limitNoted(); }

void ForgetDescriptorLimit() { limitNoted() = false; }

}  // namespace pelvar::update
