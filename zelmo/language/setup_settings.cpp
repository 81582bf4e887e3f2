// Reading and writing the preferences record, one key per field.
#include "zelmo/language/setup_settings.h"

#include "platform/settings/settings.h"

#include <limits>
#include <type_traits>

namespace zelmo::language {

namespace {

using platform::settings::SettingsStore;

template <typename T>
void readNumber(const SettingsStore& store, const char* section, const char* key, T& field) {
  bool ok = false;
  const QString text = store.getSetting(kSettingsApp, section, key).trimmed();
  if (text.isEmpty()) return;
  if constexpr (std::is_same_v<T, float>) {
    const float v = QString(text).replace(u',', u'.').toFloat(&ok);
    if (ok) field = v;
  } else {
    const qlonglong v = text.toLongLong(&ok);
    // Colours were stored as signed 32-bit numbers: a negative one (a system colour) keeps its bits.
    constexpr qlonglong lowest = std::is_same_v<T, uint32_t> ? std::numeric_limits<int32_t>::min()
                                                              : qlonglong(std::numeric_limits<T>::min());
    if (ok && v >= lowest && v <= qlonglong(std::numeric_limits<T>::max())) field = static_cast<T>(v);
  }
}

void readBool(const SettingsStore& store, const char* section, const char* key, bool& field) {
  const QString text = store.getSetting(kSettingsApp, section, key).trimmed();
  if (text.compare(u"True", Qt::CaseInsensitive) == 0 || text == u"-1" || text == u"1") field = true;
  else if (text.compare(u"False", Qt::CaseInsensitive) == 0 || text == u"0") field = false;
}

// Visits every field with its section and key, so reading and writing cannot drift apart.
template <typename Settings, typename Visitor>
void forEachField(Settings& s, Visitor&& v) {
  v("Color", "Function", s.functionColour);
  v("Color", "Integer", s.integerColour);
  v("Color", "Double", s.doubleColour);
  v("Color", "String", s.stringColour);
  v("Color", "Prompt", s.promptColour);
  v("Color", "Class", s.classColour);
  v("Color", "Comment", s.commentColour);
  v("Color", "Lenght", s.lengthColour);
  v("BadStyle", "Bold", s.badBold);
  v("BadStyle", "Italic", s.badItalic);
  v("BadStyle", "UnderLine", s.badUnderline);
  v("BadStyle", "Strikethru", s.badStrikethru);
  v("Format", "FontName", s.fontName);
  v("Format", "FontSize", s.fontSize);
  v("Format", "FontItalic", s.fontItalic);
  v("Format", "FontBold", s.fontBold);
  v("Format", "FontStrikeThru", s.fontStrikethru);
  v("Format", "FontUnderLine", s.fontUnderline);
  v("Format", "Margin", s.margin);
  v("Format", "Tab", s.tab);
  v("Color", "DesWB", s.designerWrongBack);
  v("Color", "DesNB", s.designerMissingBack);
  v("Color", "DesWT", s.designerWrongText);
  v("Color", "DesNT", s.designerMissingText);
  v("Color", "RuleLastStart", s.ruleLastStart);
  v("Color", "QforDesigner", s.qForDesigner);
  v("Color", "UndoActive", s.undoActive);
  v("Color", "Formating", s.formating);
}

}  // namespace

namespace setup_load {

SetupSettings loadSetup(const SettingsStore& store) {
  SetupSettings s;
  forEachField(s, [&](const char* section, const char* key, auto& field) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, bool>) readBool(store, section, key, field);
    else if constexpr (std::is_same_v<T, QString>) field = store.getSetting(kSettingsApp, section, key, field);
    else readNumber(store, section, key, field);
  });
  return s;
}

void saveSetup(const SetupSettings& settings, SettingsStore& store) {
  forEachField(settings, [&](const char* section, const char* key, const auto& field) {
    using T = std::decay_t<decltype(field)>;
    QString text;
    if constexpr (std::is_same_v<T, bool>) text = field ? QStringLiteral("True") : QStringLiteral("False");
    else if constexpr (std::is_same_v<T, QString>) text = field;
    else text = QString::number(field);
    store.saveSetting(kSettingsApp, section, key, text);
  });
}

}  // namespace setup_load

SetupSettings& setupSettings() {
  static SetupSettings settings;
  return settings;
}

}  // namespace zelmo::language
