// ReportMessage: lines on standard error, or on a sink a test installs.
#include "pelvar/report_message.h"

#include <cstdio>
#include <string>
#include <utility>

namespace pelvar {

namespace {

std::function<void(const MrvString&)>& currentSink() {
  static std::function<void(const MrvString&)> sink;
  return sink;
}

}  // namespace

MrvString ShownInReport(const MrvString& text) {
  std::u16string shown;
  for (const char16_t c : text.View()) {
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029) {
      char code[12];
      std::snprintf(code, sizeof code, "<U+%04X>", unsigned(c));
      for (const char* p = code; *p; ++p) shown += char16_t(*p);
    } else {
      shown += c;
    }
  }
  return MrvString(std::u16string_view(shown));
}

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
