// The system's causes of failed file operations, and the update's stop at the limit of open files.
#include "pelvar/update/system_failures.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "pelvar/report_message.h"

namespace pelvar::update {

namespace {

bool& limitNoted() {
  static bool noted = false;  // one thread runs the update
  return noted;
}

// An operation may need more than one new descriptor at once (a lock file and the file it guards,
// a journal and its folder): a failure with fewer than this left is the limit's.
constexpr int kFewDescriptors = 3;

bool FewDescriptorsLeft() {
  int opened[kFewDescriptors];
  int count = 0;
  bool few = false;
  for (; count < kFewDescriptors; ++count) {
    opened[count] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (opened[count] < 0) {
      few = errno == EMFILE || errno == ENFILE;
      break;
    }
  }
  for (int i = 0; i < count; ++i) ::close(opened[i]);
  return few;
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

bool FailedAtDescriptorLimit(int systemError) {
  if (systemError == EMFILE || systemError == ENFILE) return true;
  return systemError == 0 && FewDescriptorsLeft();
}

void NoteDescriptorLimit() {
  if (limitNoted()) return;
  limitNoted() = true;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  ReportMessage(
      MrvString().Format(u"The database update stops: the launcher may open no more files"
                         u" (its limit of open files is %llu, see ulimit -n);"
                         u" the patches not yet applied are tried again at the next start.",
                         static_cast<unsigned long long>(limit.rlim_cur)));
}

bool DescriptorLimitReached() { return limitNoted(); }

void ForgetDescriptorLimit() { limitNoted() = false; }

}  // namespace pelvar::update
