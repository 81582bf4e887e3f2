// Writing and reading the exchange file's lines.
#include "transfer/core/exchange_file.h"


#include "common/file_kind.h"
#include "common/read_file.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace transfer {

namespace {

// Flushes the line buffer to the file once it holds this much.
constexpr std::size_t kFlushSize = 1 << 16;

void appendInt64(std::string& out, long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void appendInt(std::string& out, int value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// printf's "%.<precision>f" in the C locale. Whole numbers, common in models measured in
// millimetres, take a short way.
void appendFixed(std::string& out, double value, int precision) {
  static constexpr char kZeros[] = ".000000000000";
  if (std::abs(value) < 1e15 && value == std::trunc(value) && !std::signbit(value) && precision <= 12) {
    appendInt64(out, static_cast<long long>(value));
    out.append(kZeros, std::size_t(precision) + 1);
    return;
  }
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  out.append(digits, result.ptr);
}

void appendBlankFixed(std::string& out, double value, int precision) {
  out += ' ';
  appendFixed(out, value, precision);
}

void appendBlankInt(std::string& out, int value) {
  out += ' ';
  appendInt(out, value);
}

bool parseInt(QByteArrayView token, int& value) {
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  return result.ec == std::errc() && result.ptr == token.data() + token.size();
}

// A number written with exactly `decimals` digits after the point, as the writer writes it.
bool parseFixed(QByteArrayView token, int decimals, double& value) {
  const qsizetype point = token.indexOf('.');
  if (point < 0 || token.size() - point - 1 != decimals) return false;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::fixed);
  return result.ec == std::errc() && result.ptr == token.data() + token.size();
}

// The thirteen placement fields, or nullopt when they are not all there in their formats.
std::optional<RodPlacement> parsePlacement(const QList<QByteArrayView>& fields) {
  RodPlacement p;
  bool ok = true;
  for (int i = 0; i < 3; ++i) ok = ok && parseFixed(fields[i], 12, p.firstNode[i]);
  for (int i = 0; i < 3; ++i) ok = ok && parseFixed(fields[3 + i], 12, p.secondNode[i]);
  ok = ok && parseInt(fields[6], p.cornerKind) && parseFixed(fields[7], 6, p.cornerValue) &&
       parseInt(fields[8], p.secondInteger);
  for (int i = 0; i < 4; ++i) ok = ok && parseFixed(fields[9 + i], 6, p.numbers[i]);
  return ok ? std::optional(p) : std::nullopt;
}

// Fields between single blanks; two blanks in a row enclose an empty field.
QList<QByteArrayView> splitAtBlanks(QByteArrayView text) {
  QList<QByteArrayView> fields;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      fields.append(text.sliced(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

QByteArray joined(const QList<QByteArrayView>& parts, qsizetype from, qsizetype to) {
  QByteArray text;
  for (qsizetype i = from; i < to; ++i) {
    if (i > from) text.append(' ');
    text.append(parts[i]);
  }
  return text;
}

}  // namespace

std::size_t appendExchangeLine(std::string& out, const ExchangeLine& line) {
  const std::size_t before = out.size();
  appendInt(out, line.number);
  out += ' ';
  out.append(line.firstName.constData(), line.firstName.size());
  out += ' ';
  out.append(line.secondName.constData(), line.secondName.size());
  appendBlankInt(out, line.firstInteger);
  if (const auto& p = line.placement) {
    for (double v : p->firstNode) appendBlankFixed(out, v, 12);
    for (double v : p->secondNode) appendBlankFixed(out, v, 12);
    appendBlankInt(out, p->cornerKind);
    appendBlankFixed(out, p->cornerValue, 6);
    appendBlankInt(out, p->secondInteger);
    for (double v : p->numbers) appendBlankFixed(out, v, 6);
  }
  return out.size() - before;
}

QByteArray exchangeLineText(const ExchangeLine& line) {
  std::string text;
  appendExchangeLine(text, line);
  return QByteArray::fromStdString(text);
}

ExchangeFileWriter::ExchangeFileWriter(const QString& path) : file_(path) { buffer_.reserve(2 * kFlushSize); }

bool ExchangeFileWriter::open(QString* error) {
  // A file of another kind in its place (a named pipe, a device) is somebody's, not an old
  // exchange file to replace.
  if (const common::FileKind kind = common::fileKind(file_.fileName()); kind != common::FileKind::Regular && kind != common::FileKind::Missing) {
    if (error) *error = QStringLiteral("Не удалось создать файл \"%1\": %2").arg(file_.fileName(), common::notRegularFileReasonRu(kind));
    return false;
  }
  if (file_.open(QIODevice::WriteOnly)) return true;
  if (error) *error = QStringLiteral("Не удалось создать файл \"%1\": %2").arg(file_.fileName(), file_.errorString());
  return false;
}

bool ExchangeFileWriter::write(const ExchangeLine& line, QString* error) {
  const std::size_t length = appendExchangeLine(buffer_, line);
  if (length > kMaxExchangeLineLength) {
    buffer_.resize(buffer_.size() - length);
    if (error)
      *error = QStringLiteral("Строка %1 обменного файла длиннее %2 символов").arg(line.number).arg(kMaxExchangeLineLength);
    return false;
  }
  buffer_ += "\r\n";
  ++lines_;
  return buffer_.size() < kFlushSize || flush(error);
}

bool ExchangeFileWriter::flush(QString* error) {
  if (file_.write(buffer_.data(), qint64(buffer_.size())) == qint64(buffer_.size())) {
    buffer_.clear();
    return true;
  }
  if (error) *error = QStringLiteral("Не удалось записать файл \"%1\": %2").arg(file_.fileName(), file_.errorString());
  return false;
}

bool ExchangeFileWriter::commit(QString* error) {
  if (!flush(error)) return false;
  if (file_.commit()) return true;
  if (error) *error = QStringLiteral("Не удалось записать файл \"%1\": %2").arg(file_.fileName(), file_.errorString());
  return false;
}

std::optional<ExchangeLine> parseExchangeLine(QByteArrayView text, QString* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = QString::fromUtf8(reason);
    return std::nullopt;
  };
  const QList<QByteArrayView> fields = splitAtBlanks(text);
  if (fields.size() < 4) return fail("fewer than four fields");
  ExchangeLine line;
  if (!parseInt(fields.front(), line.number)) return fail("the line number is not an integer");
  qsizetype end = fields.size();
  if (fields.size() >= 17) {
    line.placement = parsePlacement(fields.mid(end - 13));
    if (line.placement) end -= 13;
  }
  if (!parseInt(fields[end - 1], line.firstInteger)) return fail("the section's integer is not an integer");
  line.secondName = fields[end - 2].toByteArray();
  line.firstName = joined(fields, 1, end - 2);
  return line;
}

std::optional<std::vector<ExchangeLine>> readExchangeFile(const QString& path, QString* error) {
  common::ReadFailure failure;
  const std::optional<QByteArray> read = common::readRegularFile(path, &failure);
  if (!read) {
    if (error) *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, failure.reason());
    return std::nullopt;
  }
  const QByteArray& bytes = *read;
  std::vector<ExchangeLine> lines;
  qsizetype start = 0;
  for (int lineNumber = 1; start < bytes.size(); ++lineNumber) {
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) end = bytes.size();
    QByteArrayView text(bytes.constData() + start, end - start);
    if (text.endsWith('\r')) text.chop(1);
    QString why;
    auto line = parseExchangeLine(text, &why);
    if (!line) {
      if (error) *error = QStringLiteral("%1, line %2: %3").arg(path).arg(lineNumber).arg(why);
      return std::nullopt;
    }
    lines.push_back(std::move(*line));
    start = end + 1;
  }
  return lines;
}

}  // namespace transfer
