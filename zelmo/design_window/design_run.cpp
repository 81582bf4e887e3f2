// A designer run on a complete-rule window: reading the sections, the window, the write-back.
#include "zelmo/design_window/design_run.h"

#include "platform/ui/ui_services.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/editor/rule_window.h"

#include <exception>

namespace zelmo::design_window {
using namespace Qt::StringLiterals;
namespace {

constexpr int kPartQ = 1;
constexpr int kPartD = 2;
constexpr int kPartA = 3;

QString textOf(editor::RuleWindow& window, int part) { return window.editor(part)->ruleText(); }

}  // namespace

std::optional<QString> writeDesignedSections(editor::RuleWindow& window, DialogPage& page, bool withValues,
                                             const std::function<QString(const QString&, const QString&)>& formatPart) {
  std::vector<std::pair<int, QString>> texts;  // every text is made before any editor changes
  try {
    const designer::WrittenSections written = designer::writeBack(page, withValues);
    // A section left without tokens is written empty: laid out, it would be a line's indent.
    const auto laidOut = [&](const designer::TokenRows& rows, const QString& part) {
      const QString stored = designer::storedText(rows);
      return formatPart && !stored.isEmpty() ? formatPart(stored, part) : stored;
    };
    texts.emplace_back(kPartD, laidOut(written.d, u"D"_s));
    texts.emplace_back(kPartA, laidOut(written.a, u"A"_s));
    if (written.q) texts.emplace_back(kPartQ, laidOut(*written.q, u"Q"_s));
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  std::vector<std::pair<int, QString>> before;
  for (const auto& [part, text] : texts) before.emplace_back(part, textOf(window, part));
  try {
    for (const auto& [part, text] : texts) window.writePart(part, text);
  } catch (const std::exception& e) {
    for (const auto& [part, text] : before) window.writePart(part, text);
    return QString::fromUtf8(e.what());
  }
  for (const auto& [part, text] : texts) window.markPartModified(part);
  return std::nullopt;
}

DesignResult designActiveRule(editor::RuleWindow& window, const DesignRun& run, QWidget* parent) {
  DialogPage page = designer::readDialogPage(textOf(window, kPartD), textOf(window, kPartA), textOf(window, kPartQ), run.stack);
  const auto message = [&run](int n, const QString& fallback) {
    const QString t = run.window.message ? run.window.message(n) : QString();
    return t.isEmpty() ? fallback : t;
  };
  // A combo whose table does not serve is shown with the source "None" and said why; the
  // designer opens all the same, and the rule keeps its stored source unless another is chosen.
  const QList<designer::ComboSource> unusable = designer::fillOpeningSources(page, run.catalogue, run.readColumns);
  if (!unusable.isEmpty()) {
    const QString text = designer::openingProblemText(unusable, [&message](int n) { return message(n, {}); });
    platform::ui::current().messageBox(text, message(105, u"Designer"_s), platform::ui::Buttons::Ok,
                                       platform::ui::Icon::Critical);
  }
  DesignResult result = DesignResult::Cancelled;
  {
    DesignWindow designer(page, run.window, parent);
    designer.exec();
    result = designer.designResult();
  }
  if (result == DesignResult::Cancelled) return result;
  if (const std::optional<QString> failure =
          writeDesignedSections(window, page, result == DesignResult::WriteQDA, run.formatPart)) {
    platform::ui::current().messageBox(
        u"The dialog page could not be written back; the rule window is unchanged.\n"_s + *failure,
        message(105, u"Designer"_s), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
  }
  return result;
}

}  // namespace zelmo::design_window
