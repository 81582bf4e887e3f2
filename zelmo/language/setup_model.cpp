// Reading the number boxes and deciding what OK has to re-format.
#include "zelmo/language/setup_model.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <tuple>

namespace zelmo::language {

int16_t boxNumber(const QString& text) {
  static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
  const QRegularExpressionMatch match = leading.match(text);
  if (!match.hasMatch()) return 0;
  const double value = std::floor(match.captured(1).toDouble());
  return static_cast<int16_t>(std::clamp(value, double(std::numeric_limits<int16_t>::min()),
                                         double(std::numeric_limits<int16_t>::max())));
}

bool changesRuleLayout(const SetupSettings& a, const SetupSettings& b) {
  auto look = [](const SetupSettings& s) {
    return std::tie(s.functionColour, s.integerColour, s.doubleColour, s.stringColour, s.promptColour, s.classColour,
                    s.commentColour, s.lengthColour, s.badBold, s.badItalic, s.badUnderline, s.badStrikethru,
                    s.margin, s.tab, s.fontName, s.fontSize, s.fontBold, s.fontItalic, s.fontStrikethru,
                    s.fontUnderline);
  };
  return look(a) != look(b);
}

bool SetupModel::accept(SetupSettings& record, platform::settings::SettingsStore& store) const {
  setup_load::saveSetup(edited_, store);  // a store that refuses leaves the record as it was
  record = edited_;
  return changesRuleLayout(original_, edited_);
}

}  // namespace zelmo::language
