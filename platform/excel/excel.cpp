// Excel stand-in: cells kept in memory, written as .xlsx with libxlsxwriter.
#include "platform/excel/excel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

#include "platform/ui/ui_services.h"

namespace platform::excel {

namespace {

const QString kExcelProgId = QStringLiteral("Excel.Application");
const QString kExcelClassId = QStringLiteral("{00024500-0000-0000-C000-000000000046}");

// Excel's limits: 1,048,576 rows, 16,384 columns (XFD).
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

CellRef parseCell(const QString& text, const QString& whole) {
  static const QRegularExpression cell(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
  const auto m = cell.match(text.trimmed());
  if (!m.hasMatch()) throw ExcelError(QStringLiteral("Неверный адрес ячейки: \"%1\"").arg(whole));
  int column = 0;
  for (QChar c : m.captured(1).toUpper()) column = column * 26 + (c.unicode() - 'A' + 1);
  const int row = m.captured(2).toInt();
  if (row < 1 || row > kMaxRows || column > kMaxColumns)
    throw ExcelError(QStringLiteral("Адрес вне листа: \"%1\"").arg(whole));
  return {row - 1, column - 1};
}

void notifyChanged() {
  if (Application* app = Application::getActiveObject(kExcelProgId)) app->scheduleFlush();
}

bool headless() {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return true;
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A workbook that could not be written is told, as Excel tells a failed save.
void tellFailure(const ExcelError& e) {
  qWarning("%s", e.what());
  platform::ui::current().messageBox(
      e.message() + QStringLiteral("\n\nПроверьте, что папка существует, доступна для записи и на диске есть место, "
                                   "и повторите команду."),
      QStringLiteral("Excel"), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
}

// A written workbook that no program of the desktop shows: the user learns where it lies.
void tellWhereWritten(const QString& file) {
  const QFileInfo info(file);
  platform::ui::current().messageBox(
      QStringLiteral("Книга %1 записана в папку %2").arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())),
      QStringLiteral("Excel"), platform::ui::Buttons::Ok, platform::ui::Icon::Information);
}

// Never overwrite an earlier workbook: the first free "КнигаN.xlsx" from the book's own number
// on ("Книга1" of a new session beside an earlier session's Книга1.xlsx is written as
// Книга2.xlsx), as Excel numbers its books, rather than "Книга1 (1).xlsx".
QString firstFreeWorkbookFile(const QString& folder, const QString& name) {
  static const QRegularExpression numbered(QStringLiteral("^(.*\\D)?(\\d+)$"));
  const auto m = numbered.match(name);
  const QString stem = m.hasMatch() ? m.captured(1) : name;
  int n = m.hasMatch() ? m.captured(2).toInt() : 0;
  QString file = QDir(folder).filePath(name + QStringLiteral(".xlsx"));
  while (QFileInfo::exists(file)) file = QDir(folder).filePath(stem + QString::number(++n) + QStringLiteral(".xlsx"));
  return file;
}

const QString kOpenerName = QStringLiteral("excel-workbook-opener");

// Opens a written workbook with the desktop's program for it; when there is no desktop, no
// opener or none that takes the file, says where it was written.
void showWorkbook(const QString& file) {
  if (headless() || !QCoreApplication::instance()) return tellWhereWritten(file);
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setObjectName(kOpenerName);
  // The program it starts may outlive this one: it must not write into pipes nobody reads.
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, file](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    opener->deleteLater();
    tellWhereWritten(file);
  });
  QObject::connect(opener, &QProcess::finished, opener, [opener, file](int code, QProcess::ExitStatus status) {
    opener->deleteLater();
    if (code != 0 || status != QProcess::NormalExit) tellWhereWritten(file);
  });
  opener->start(QStringLiteral("xdg-open"), {file});
}

// An opener still running as the program ends (one that waits for the program it started) is
// let go, unwatched: destroying it with the application would kill the program showing the
// workbook and tell its end in a box when no window may be made any more.
void releaseOpeners() {
  QCoreApplication* core = QCoreApplication::instance();
  if (!core) return;
  for (QProcess* opener : core->findChildren<QProcess*>(kOpenerName, Qt::FindDirectChildrenOnly)) {
    opener->disconnect();
    if (opener->state() == QProcess::NotRunning) continue;
    opener->setParent(nullptr);
    // Held for good, never destroyed: a process let go on purpose is no leak.
    static auto* const letGo = new std::vector<QProcess*>;
    letGo->push_back(opener);
  }
}

void check(lxw_error error, const QString& file) {
  if (error != LXW_NO_ERROR)
    throw ExcelError(QStringLiteral("Не удалось записать книгу %1: %2").arg(file, QString::fromUtf8(lxw_strerror(error))));
}

void writeXlsx(const QString& target, const std::vector<Worksheet*>& sheets) {
  const QString temporary = target + QStringLiteral(".part");
  QFile::remove(temporary);
  const QByteArray path = QFile::encodeName(temporary);
  lxw_workbook* book = workbook_new(path.constData());
  if (!book) throw ExcelError(QStringLiteral("Не удалось создать книгу %1").arg(target));
  try {
    for (Worksheet* sheet : sheets) {
      const QByteArray name = sheet->name().toUtf8();
      lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
      if (!ws) throw ExcelError(QStringLiteral("Неверное имя листа: \"%1\"").arg(sheet->name()));
      for (const auto& [at, value] : sheet->cells()) {
        const auto row = static_cast<lxw_row_t>(at.row);
        const auto col = static_cast<lxw_col_t>(at.column);
        if (value.typeId() == QMetaType::Bool) {
          check(worksheet_write_boolean(ws, row, col, value.toBool(), nullptr), target);
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
            value.typeId() == QMetaType::LongLong) {
          check(worksheet_write_number(ws, row, col, value.toDouble(), nullptr), target);
        } else {
          const QByteArray text = value.toString().toUtf8();
          check(worksheet_write_string(ws, row, col, text.constData(), nullptr), target);
        }
      }
    }
  } catch (...) {
    workbook_close(book);
    QFile::remove(temporary);
    throw;
  }
  check(workbook_close(book), target);
  QFile::remove(target);
  if (!QFile::rename(temporary, target)) {
    QFile::remove(temporary);
    throw ExcelError(QStringLiteral("Не удалось записать книгу %1").arg(target));
  }
}

}  // namespace

std::pair<CellRef, CellRef> parseRange(const QString& a1Range) {
  const QStringList parts = a1Range.split(QLatin1Char(':'));
  if (parts.size() == 1) {
    const CellRef c = parseCell(parts[0], a1Range);
    return {c, c};
  }
  if (parts.size() != 2) throw ExcelError(QStringLiteral("Неверный адрес ячейки: \"%1\"").arg(a1Range));
  const CellRef a = parseCell(parts[0], a1Range);
  const CellRef b = parseCell(parts[1], a1Range);
  return {{std::min(a.row, b.row), std::min(a.column, b.column)},
          {std::max(a.row, b.row), std::max(a.column, b.column)}};
}

QVariant storedValue(const QVariant& assigned) {
  switch (assigned.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return assigned.toDouble();
    case QMetaType::Bool:
      return assigned.toBool();
    default:
      break;
  }
  const QString text = assigned.toString();
  if (text.startsWith(QLatin1Char('\''))) return text.mid(1);
  // Most texts are plainly no number: no need to ask the expression.
  const QString lead = text.trimmed().left(1);
  if (lead.isEmpty() || !(lead[0].isDigit() || lead[0] == u'+' || lead[0] == u'-' || lead[0] == u'.')) return text;
  static const QRegularExpression number(
      QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  const QString trimmed = text.trimmed();
  if (number.match(trimmed).hasMatch()) {
    bool ok = false;
    const double value = trimmed.toDouble(&ok);  // QString::toDouble always reads "."
    if (ok) return value;
  }
  return text;
}

void Worksheet::setValue(const QString& a1Range, const QVariant& value) {
  const auto [from, to] = parseRange(a1Range);
  if (static_cast<qint64>(to.row - from.row + 1) * (to.column - from.column + 1) > 1000000)
    throw ExcelError(QStringLiteral("Слишком большой диапазон: \"%1\"").arg(a1Range));
  const QVariant stored = value.isNull() ? QVariant() : storedValue(value);
  for (int r = from.row; r <= to.row; ++r)
    for (int c = from.column; c <= to.column; ++c) store({r, c}, stored);
  modified_ = true;
  notifyChanged();
}

void Worksheet::setCell(CellRef at, const QVariant& value) {
  if (at.row < 0 || at.column < 0) throw ExcelError(QStringLiteral("Неверный адрес ячейки"));
  store(at, value.isNull() ? QVariant() : storedValue(value));
  modified_ = true;
  notifyChanged();
}

void Worksheet::store(CellRef at, const QVariant& stored) {
  if (!stored.isValid() || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty()))
    cells_.erase(at);
  else
    cells_.insert_or_assign(at, stored);
}

QVariant Worksheet::value(const QString& a1Cell) const {
  const auto [at, unused] = parseRange(a1Cell);
  auto it = cells_.find(at);
  return it == cells_.end() ? QVariant() : it->second;
}

void Worksheet::activate() {}

Workbook::Workbook(QString name) : name_(std::move(name)) { addWorksheet(QStringLiteral("Лист1")); }

Worksheet& Workbook::worksheet(int index) {
  if (index < 1 || index > worksheetCount())
    throw ExcelError(QStringLiteral("Нет листа с номером %1").arg(index));
  return *sheets_[static_cast<size_t>(index - 1)];
}

Worksheet* Workbook::worksheet(const QString& name) {
  for (auto& sheet : sheets_)
    if (sheet->name().compare(name, Qt::CaseInsensitive) == 0) return sheet.get();
  return nullptr;
}

Worksheet& Workbook::addWorksheet(const QString& name) {
  QString chosen = name;
  for (int n = worksheetCount() + 1; chosen.isEmpty() || worksheet(chosen); ++n)
    chosen = QStringLiteral("Лист%1").arg(n);
  sheets_.push_back(std::make_unique<Worksheet>(chosen));
  return *sheets_.back();
}

bool Workbook::saved() const {
  if (fullName_.isEmpty()) return false;
  for (const auto& sheet : sheets_)
    if (sheet->modified()) return false;
  return true;
}

void Workbook::saveAs(const QString& file) {
  std::vector<Worksheet*> sheets;
  for (auto& sheet : sheets_) sheets.push_back(sheet.get());
  writeXlsx(file, sheets);
  for (auto& sheet : sheets_) sheet->markSaved();
  fullName_ = file;
  name_ = QFileInfo(file).fileName();
}

Application*& Application::instance() {
  static Application* app = nullptr;
  return app;
}

bool Application::isExcelProgId(const QString& progId) {
  return progId.compare(kExcelProgId, Qt::CaseInsensitive) == 0 ||
         progId.startsWith(kExcelProgId + QLatin1Char('.'), Qt::CaseInsensitive) ||
         progId.compare(kExcelClassId, Qt::CaseInsensitive) == 0;
}

Application* Application::getActiveObject(const QString& progId) {
  return isExcelProgId(progId) ? instance() : nullptr;
}

Application* Application::createObject(const QString& progId) {
  if (!isExcelProgId(progId)) return nullptr;
  if (!instance()) {
    instance() = new Application();
    if (QCoreApplication* core = QCoreApplication::instance()) {
      // Workbooks changed since the last write are written as the program ends, as Excel keeps
      // them, but nothing is opened any more; a workbook whose write failed was told already.
      QObject::connect(core, &QCoreApplication::aboutToQuit, [] {
        releaseOpeners();
        if (Application* app = instance()) {
          app->quitting_ = true;
          try {
            app->flush();
          } catch (const ExcelError& e) {
            tellFailure(e);
          }
        }
      });
    }
  }
  return instance();
}

void Application::resetForTesting() {
  delete instance();
  instance() = nullptr;
}

void Application::setVisible(bool visible) { visible_ = visible; }

Workbook& Application::workbook(int index) {
  if (index < 1 || index > workbookCount())
    throw ExcelError(QStringLiteral("Нет книги с номером %1").arg(index));
  return *books_[static_cast<size_t>(index - 1)];
}

Workbook& Application::addWorkbook() {
  books_.push_back(std::make_unique<Workbook>(QStringLiteral("Книга%1").arg(nextBookNumber_++)));
  scheduleFlush();
  return *books_.back();
}

Workbook& Application::openWorkbook(const QString& file) {
  throw ExcelError(QStringLiteral("Открытие книг не поддерживается: %1").arg(file));
}

QString Application::outputFolder() {
  QString base = qEnvironmentVariable(kOutputVariable);
  if (base.isEmpty()) {
    base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty()) base = QDir::homePath();
  }
  return QDir(base).filePath(QStringLiteral("Excel"));
}

void Application::scheduleFlush() {
  if (flushScheduled_ || !QCoreApplication::instance()) return;
  flushScheduled_ = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    Application* app = instance();
    if (!app) return;
    app->flushScheduled_ = false;
    try {
      app->flush();
    } catch (const ExcelError& e) {
      tellFailure(e);
    }
  });
}

QStringList Application::flush() {
  QStringList written, failures;
  const QString folder = outputFolder();
  for (auto& book : books_) {
    if (book->saved() || book->writeDropped()) continue;
    const bool first = book->fullName().isEmpty();
    QString file = book->fullName();
    try {
      if (first) {
        if (!QDir().mkpath(folder))
          throw ExcelError(QStringLiteral("Не удалось создать папку %1").arg(folder));
        file = firstFreeWorkbookFile(folder, book->name());
      }
      book->saveAs(file);
    } catch (const ExcelError& e) {
      book->dropPendingWrite();
      if (!failures.contains(e.message())) failures << e.message();
      continue;
    }
    written << file;
    if (first && visible_ && !quitting_) showWorkbook(file);
  }
  if (!failures.isEmpty()) throw ExcelError(failures.join(QLatin1Char('\n')));
  return written;
}

}  // namespace platform::excel
