// Telling the limit of open files from a failure, and its words.
#include "pelvar/open_files_limit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace pelvar {

namespace {

// An operation may need more than one new descriptor at once (a lock file and the file it guards,
// a journal and its folder, the two pipes of a program's start): a failure with fewer than this
// left is the limit's.
constexpr int kFewDescriptors = 4;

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

bool AtOpenFilesLimit(int systemError) {
  if (systemError == EMFILE || systemError == ENFILE) return true;
  return systemError == 0 && FewDescriptorsLeft();
}

MrvString OpenFilesLimitWords() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  return MrvString().Format(u"the launcher may open no more files (its limit of open files is %llu, see ulimit -n)",
                            static_cast<unsigned long long>(limit.rlim_cur));
}

}  // namespace pelvar
