// ReportMessage: lines on standard error, or on a sink a test installs.
#include "pelvar/report_message.h"

#include <cstdio>
#include <utility>

namespace pelvar {

namespace {

std::function<void(const MrvString&)>& currentSink() {
  static std::function<void(const MrvString&)> sink;
  return sink;
}

}  // namespace

void ReportMessage(const MrvString& text) {
  if (currentSink()) {
    currentSink()(text);
    return;
  }
  // One report, one line: a terminal or log shows each on its own.
  const std::string utf8 = text.ToUtf8() + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

ScopedReportSink::ScopedReportSink(std::function<void(const MrvString&)> sink)
    : previous_(std::exchange(currentSink(), std::move(sink))) {}

ScopedReportSink::~ScopedReportSink() { currentSink() = std::move(previous_); }

}  // namespace pelvar
