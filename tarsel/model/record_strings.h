// Text helpers for the record strings that pass between forms, report builders and the add-on:
// fields joined by "==", sub-records by "^#^", tags written as name[value].
#pragma once

#include <QString>

namespace tarsel {

inline constexpr const char* kFieldSeparator = "==";
inline constexpr const char* kRecordEnd = "==end==";
inline constexpr const char* kCounterSeparator = "^#^";

// Field n counted from 1; when the text has fewer separators, the rest after the last one.
QString GetField(const QString& text, const QString& separator, int n);
// Field n counted from 1; the default when the text has fewer fields.
QString GetFieldOr(const QString& text, const QString& separator, const QString& defaultValue, int n);
// Field n counted from 0 into *field (the last field runs to the end); 0 when found,
// nonzero (and *field empty) when the text has fewer fields.
int GetNthField(int n, const QString& text, const QString& separator, QString* field);
// 1-based position of the n-th separator; 0 when there are fewer.
int FindNthPos(const QString& text, const QString& separator, int n);

// The characters between name + "[" and the next "]"; the default when the tag is absent.
QString GetTagValue(const QString& text, const QString& name, const QString& defaultValue = {});
// Replaces the tag's value, or appends name[value] when the tag is absent.
QString SetTagValue(const QString& text, const QString& name, const QString& value);
// Adds number to the tag's integer value, or appends the tag with the number.
QString AddToTagValue(const QString& text, const QString& name, int number);

// 1-based position of the next "@" at or after start (1-based); 0 when none.
int FindFormatMark(const QString& text, int start);
// Removes leading repetitions of ch; returns the 1-based position of the first kept character
// in the original text.
int StripLeading(QString& text, QChar ch);
// Prepends filler until the text is length characters long; returns how many were added
// (negative when the text was longer).
int PadLeft(QString& text, QChar filler, int length);
// Pads the run of digits at the end of the text with leading zeros to width ("К12", 4 →
// "К0012"); a text without trailing digits gets the zeros appended.
QString PadNumberSuffix(const QString& text, int width);
inline QString IfStr(bool flag, const QString& a, const QString& b) { return flag ? a : b; }

// x with two decimals and "." ; empty when -0.0001 < x < 0.0001.
QString FormatMass(double x);
// The steel standard implied by a grade: "ГОСТ 27772-88*" for grades beginning with "С",
// "ТУ14-105-465-82" for "14Г2АФ-15", otherwise empty.
QString SteelStandardOfGrade(const QString& grade);

}  // namespace tarsel
