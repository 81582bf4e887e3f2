// The settings dialogs' logic.
#include "tarsel/edit/settings_edit.h"

#include <algorithm>

#include <QRegularExpression>

namespace tarsel {

// Turns the text of the settings dialogs into stored values and back: numbers are normalised to a
// decimal point, the "soe" text is split into column widths, and font files become entries with a
// name and a path. SettingsEdit works on its own copy, where setNumber refuses a bad text before
// it is written. firstBadNumber then checks the copy's number keys again, because set can store a
// text without a check. Both rest on typedNumber for what counts as a number.
QStringList defaultSoeFields() {
  return {QStringLiteral("15"), QStringLiteral("10"), QStringLiteral("7.5"), QStringLiteral("7.5"),
          QStringLiteral("35"), QStringLiteral("20"), QStringLiteral("15"),  QStringLiteral("15"),
          QStringLiteral("12"), QStringLiteral("18"), QStringLiteral("30")};
}

QStringList splitSoe(const QString& soe) {
  QStringList fields = defaultSoeFields();
  const QStringList typed = soe.split(QLatin1Char(';'));
  // Typed fields overlay the defaults by position. "10;;8" gives 10, 10, 8 and then the defaults
  // from the fourth field on, since the blank second field leaves its default 10. An empty text
  // splits into one blank field, so the defaults stay as they are.
  for (int i = 0; i < kSoeFieldCount && i < typed.size(); ++i)
    if (!typed[i].trimmed().isEmpty()) fields[i] = typed[i].trimmed();
  return fields;
}

QString joinSoe(const QStringList& fields) { return fields.join(QLatin1Char(';')); }

std::optional<QString> typedNumber(const QString& text) {
  // Accepts "5.", ".5" and "+3,2"; rejects "1e3", "1 000" and "1.000,5", so at most one separator
  // ever reaches the replacement below.
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
  const QString trimmed = text.trimmed();
  if (!number.match(trimmed).hasMatch()) return std::nullopt;
  return QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.'));
}

std::vector<FontEntry> fontEntries(const QString& windowsFolder, const QStringList& windowsFonts, const QString& acadFolder,
                                   const QStringList& acadFonts) {
  std::vector<FontEntry> out;
  for (const QString& f : windowsFonts) out.push_back({f, windowsFolder + QStringLiteral("\\fonts\\") + f});
  for (const QString& f : acadFonts) out.push_back({f, acadFolder + QStringLiteral("\\fonts\\") + f});
  for (const char* bare : {"wwcade.shx", "Gost2304.shx", "GOST2304A.ttf"}) {
    const QString name = QString::fromLatin1(bare);
    // The search also covers the files found in both folders, so a listed "WWCADE.SHX" keeps
    // "wwcade.shx" from being added again. An added font has its bare name as the path, without a
    // folder.
    const bool present = std::any_of(out.begin(), out.end(), [&](const FontEntry& e) {
      return e.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!present) out.push_back({name, name});
  }
  return out;
}

int chosenFont(const std::vector<FontEntry>& fonts, const QString& font1) {
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i].path.compare(font1, Qt::CaseInsensitive) == 0) return int(i);
  return 0;
}

bool SettingsEdit::setNumber(const QString& key, const QString& typed) {
  const std::optional<QString> number = typedNumber(typed);
  if (!number) return false;
  set(key, *number);
  return true;
}

QString notANumberMessage(const QString& label, const QString& typed) {
  // Both texts go in through one arg call, so a "%" sequence typed by the user is not taken for a
  // place marker.
  return QStringLiteral("\"%1\": \"%2\" не является числом. Введите число, например 2.5").arg(label, typed);
}

QString numberRefusal(const QString& label, const QString& typed, int largestSize) {
  const std::optional<QString> number = typedNumber(typed);
  if (!number) return notANumberMessage(label, typed);
  const double size = number->toDouble();
  // A largestSize of 0 switches the range check off, so 0 and negative numbers pass for keys that
  // are no size. With 100, "0" and "100.5" are refused and "100" is taken.
  if (largestSize <= 0 || (size > 0 && size <= largestSize)) return {};
  return QStringLiteral("\"%1\": размер \"%2\" нельзя начертить. Введите число больше 0 и не больше %3 мм")
      .arg(label, typed.trimmed())
      .arg(largestSize);
}

QString SettingsEdit::firstBadNumber() const {
  const struct {
    const char* key;
    const char* label;
    int largestSize;
  } numbers[] = {
      {"FontSize1", "Размер шрифта для заголовков", kLargestFontSize},
      {"FontSize2", "Размер шрифта для содержания", kLargestFontSize},
      {"weldproc", "Учитывать массу сварных швов для отправочных элементов", 0},
  };
  for (const auto& n : numbers) {
    const QString v = value(QString::fromLatin1(n.key)), label = QString::fromUtf8(n.label);
    // A key without a value is not an error here.
    if (v.isEmpty()) continue;
    if (const QString refusal = numberRefusal(label, v, n.largestSize); !refusal.isEmpty()) return refusal;
  }
  const QStringList widths = splitSoe(value(QStringLiteral("soe")));
  for (const QString& w : widths) {
    const QString label = QStringLiteral("Размеры спецификаций");
    // numberRefusal alone would accept "12,5", but the widths are checked as they stand in the
    // copy, where the decimal comma has not been replaced.
    if (w.contains(QLatin1Char(','))) return notANumberMessage(label, w);
    if (const QString refusal = numberRefusal(label, w, kLargestColumnWidth); !refusal.isEmpty()) return refusal;
  }
  return {};
}

}  // namespace tarsel
