// Reading, writing and resolving the remembered rule windows.
#include "zelmo/shell/remembered_rules.h"

#include "platform/settings/settings.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/rulebase/rule_base.h"

namespace zelmo::shell {

namespace {
const QString kSection = QStringLiteral("Rules");
constexpr int kCaptionPrefixLength = 10;  // "C. Rule : " and "SubRule : "

template <typename List>
bool holds(const List& list, const QString& id) {
  return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.jointId == id; });
}
}  // namespace

QStringList readRememberedRules(const platform::settings::SettingsStore& store) {
  QStringList entries;
  for (int n = 1;; ++n) {
    const QString entry = store.getSetting(language::kSettingsApp, kSection, "Rule" + QString::number(n));
    if (entry.isEmpty()) break;
    entries.append(entry);
  }
  return entries;
}

void writeRememberedRules(platform::settings::SettingsStore& store, const QStringList& entries) {
  try {
    store.deleteSetting(language::kSettingsApp, kSection);
  } catch (const platform::settings::SettingsError&) {
    // No section yet: nothing to delete.
  }
  for (int n = 0; n < entries.size(); ++n)
    store.saveSetting(language::kSettingsApp, kSection, "Rule" + QString::number(n + 1), entries[n]);
}

QString rememberedEntryOfCaption(const QString& caption, bool completeRuleWindow) {
  if (caption.size() < kCaptionPrefixLength) return {};
  const QString id = caption.mid(kCaptionPrefixLength);
  if (id.trimmed().isEmpty() || id.startsWith(u"Untitled")) return {};
  return (completeRuleWindow ? QStringLiteral("CR-") : QStringLiteral("SR-")) + id;
}

QList<RememberedRule> resolveRememberedRules(const QStringList& entries, const rulebase::RuleBase& base) {
  QList<RememberedRule> found;
  for (const QString& entry : entries) {
    const QString kind = entry.left(2);
    const QString id = entry.mid(3);
    if (kind == u"CR") {
      if (holds(base.completeRuleList, id)) found.append({entry, "CR", id});
      else if (holds(base.emptyRuleList, id)) found.append({entry, "NR", id});
    } else if (kind == u"SR" && holds(base.subRuleList, id)) {
      found.append({entry, "SR", id});
    }
  }
  return found;
}

}  // namespace zelmo::shell
