// The launcher's one report channel: each report is a line on standard error.
#pragma once

#include <functional>

#include "pelvar/mrv_string.h"

namespace pelvar {

// Writes a line feed and then the text, as the debugger output of the Windows launcher did.
void ReportMessage(const MrvString& text);

// Text from outside (a path, a file name, a driver's words) as a report shows it: a control
// character (a line feed or carriage return in the host's DataPath, say) by its code, as
// "<U+000A>", so that the report stays one line and shows what is there.
MrvString ShownInReport(const MrvString& text);

// Replaces where reports go (tests capture them) for the life of the object.
class ScopedReportSink {
 public:
  explicit ScopedReportSink(std::function<void(const MrvString&)> sink);
  ~ScopedReportSink();
  ScopedReportSink(const ScopedReportSink&) = delete;
  ScopedReportSink& operator=(const ScopedReportSink&) = delete;

 private:
  std::function<void(const MrvString&)> previous_;
};

}  // namespace pelvar
