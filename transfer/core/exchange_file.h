// The exchange file "~kora11.txt": one Windows-1251 line per rod element, CR LF after each.
// Fields, separated by one blank:
//   number  first-name  second-name  first-integer
//   [x1 y1 z1  x2 y2 z2 ("%.12f")  corner-kind ("%d")  corner-value ("%f")
//    second-integer ("%d")  four numbers ("%f")]
// The bracketed fields are present only for a rod whose node list is known. Names are written as
// delivered, blanks included. Numbers use "." whatever the locale.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace transfer {

inline constexpr const char* kExchangeFileName = "~kora11.txt";
// The longest line (without its CR LF) the host reads.
inline constexpr int kMaxExchangeLineLength = 499;

// The fields after the section's first integer.
struct RodPlacement {
  std::array<double, 3> firstNode{};
  std::array<double, 3> secondNode{};
  int cornerKind = -1;
  double cornerValue = 0.0;
  int secondInteger = 0;
  std::array<double, 4> numbers{};

  bool operator==(const RodPlacement&) const = default;
};

// One line of the file. The names are 8-bit text (Windows-1251) as the analysis library gives it.
struct ExchangeLine {
  int number = 0;
  QByteArray firstName;
  QByteArray secondName;
  int firstInteger = 0;
  std::optional<RodPlacement> placement;

  bool operator==(const ExchangeLine&) const = default;
};

// Appends the line's text without its CR LF; returns the number of bytes appended.
std::size_t appendExchangeLine(std::string& out, const ExchangeLine& line);
QByteArray exchangeLineText(const ExchangeLine& line);

// Writes the file through a temporary file in the same folder that replaces the old file only
// on commit(): a failed or abandoned transfer leaves the previous file as it was. open() refuses
// a place taken by anything but a regular file (a folder, a named pipe, a device).
class ExchangeFileWriter {
 public:
  explicit ExchangeFileWriter(const QString& path);
  bool open(QString* error);
  // False when the line is longer than kMaxExchangeLineLength or cannot be written.
  bool write(const ExchangeLine& line, QString* error);
  bool commit(QString* error);
  int linesWritten() const { return lines_; }

 private:
  bool flush(QString* error);
  QSaveFile file_;
  std::string buffer_;
  int lines_ = 0;
};

// Reading the file back, as the host's read command does. A name may hold blanks, so a line is
// read from both ends: the number first, the placement's thirteen numbers last (when they are
// all there in their formats), the first integer before them, the second name as the last word
// before that and the first name as the rest. A blank inside the second name therefore reads as
// part of the first name.
std::optional<ExchangeLine> parseExchangeLine(QByteArrayView text, QString* why);
// Every line of the file (CR LF or LF ends); an empty vector for an empty file. nullopt with
// *error ("<file>, line N: <why>") when the file cannot be read or a line is malformed; a path
// that names no regular file (a named pipe, say) is refused before it is opened.
std::optional<std::vector<ExchangeLine>> readExchangeFile(const QString& path, QString* error);

}  // namespace transfer
