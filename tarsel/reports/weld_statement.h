// The statement of welds: drawn by the add-on ("_vws") into the working drawing, with the text
// style "VOREKTS_WELD" that Tarsel prepares there first.
#pragma once

#include "tarsel/reports/report_frame.h"

#include <QString>

#include <optional>

namespace tarsel::reports {

inline constexpr const char* kWeldStyle = "VOREKTS_WELD";

// "_vws <header height> <content height> "VOREKTS_WELD"", the heights written from numbers.
QString weldStatementCommand(double headerHeight, double contentHeight);

// Makes sure the working document has the style "VOREKTS_WELD" with the font font1, or, when
// AutoCAD refuses that font, with the Windows folder's "\fonts\arial.ttf". Returns the font the
// style took; empty after a message (no style, no usable font).
QString prepareWeldStyle(const AcadApplication& acad, const QString& font1, const QString& windowsFolder);

// The command (TBvms, MIvmsh). Returns the font that replaced setting Font1 for this session
// when AutoCAD refused Font1 and the Arial font served instead.
std::optional<QString> runWeldStatement(ReportContext& context);

}  // namespace tarsel::reports
