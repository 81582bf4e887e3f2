// The main window's designer command: the silent dialog-page check of the active complete rule,
// then the designer on it, with the captions, tables, pictures and pickers it works with.
#include "zelmo/shell/main_window.h"

#include "platform/db/db.h"
#include "platform/process/process.h"
#include "platform/ui/ui_services.h"
#include "zelmo/bitmaps/bitmap_explorer.h"
#include "zelmo/bitmaps/bitmap_library.h"
#include "zelmo/design_window/design_run.h"
#include "zelmo/designer/dependency_check.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/prompts/prompt_table.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <QHash>
#include <memory>

namespace zelmo::shell {
using namespace Qt::StringLiterals;
namespace {

constexpr int kPartQ = 1, kPartD = 2, kPartA = 3;

QColor fromColourRef(uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// The caption texts ("UPS" prompts) by number, read once per designer run.
QHash<qint64, QString> readCaptions(const QString& connection) {
  QHash<qint64, QString> captions;
  try {
    for (const prompts::PromptRecord& row : prompts::PromptTable(connection, u"C"_s).rows()) captions.insert(row.number, row.text);
  } catch (const std::exception& e) {
    platform::ui::current().messageBox(QString::fromUtf8(e.what()), db_names::kControlStructure, platform::ui::Buttons::Ok,
                                       platform::ui::Icon::Critical);
  }
  return captions;
}

}  // namespace

void MainWindow::openDesigner() {
  editor::RuleWindow* window = ruleWindows_->active();
  if (!window || window->kind() != editor::WindowKind::Complete) return;
  const language::SetupSettings& setup = language::setupSettings();
  const bool withQ = setup.qForDesigner == 1;
  const auto captions = std::make_shared<QHash<qint64, QString>>(readCaptions(context_.connections.get(db_names::kControlStructure)));

  designer::CheckServices check;
  check.message = &msgText;
  check.isUserPrompt = [captions](int n) { return captions->contains(n); };
  check.isKnownTable = [this](const QString& reference) { return context_.references.isKnownTable(reference); };
  // Q's literal value block stands for its evaluation.
  check.runQ = [](const designer::TokenRows& rows) { return designer::QRun{true, designer::literalValueStack(rows)}; };
  const auto text = [window](int part) { return window->editor(part)->ruleText(); };
  const designer::CheckOutcome outcome = designer::checkDependencies(
      text(kPartD), text(kPartA), text(kPartQ), withQ ? designer::CheckMode::ADQ : designer::CheckMode::AD, true, true, check);
  if (outcome.box)
    platform::ui::current().messageBox(*outcome.box, msgText(77), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
  if (!outcome.passed) return;

  design_window::DesignRun run;
  run.catalogue = context_.references.tables();
  run.readColumns = designer::hostColumnReader(context_.lookup());
  run.formatPart = [this](const QString& part, const QString& name) { return ruleWindows_->formatPart(part, name); };
  run.stack = withQ && outcome.itemValues ? *outcome.itemValues : designer::ItemValues{designer::ItemValueRow{}};

  design_window::DesignerServices& s = run.window;
  s.caption = &capText;
  s.message = &msgText;
  s.promptCaption = [captions](int n) { return n == -1 ? msgText(113) : captions->value(n); };
  s.judgeValues = withQ;
  const auto usable = std::make_shared<QHash<QString, bool>>();  // each combo table is checked once a run
  s.judge.comboSourceUsable = [usable, catalogue = run.catalogue, reader = run.readColumns](const QString& source) {
    if (!usable->contains(source)) usable->insert(source, designer::validateComboSource(source, catalogue, reader).usable());
    return usable->value(source);
  };
  s.judge.listTableKnown = [catalogue = run.catalogue](const QString& table) {
    return designer::resolveListTable(table, catalogue) != designer::kNoSource;
  };
  s.wrongBack = fromColourRef(setup.designerWrongBack);
  s.wrongText = fromColourRef(setup.designerWrongText);
  s.missingBack = fromColourRef(setup.designerMissingBack);
  s.missingText = fromColourRef(setup.designerMissingText);
  const auto library = std::make_shared<bitmaps::BitmapLibrary>(context_.connections.get(db_names::kBitmaps),
                                                                platform::process::programFolder());
  s.bitmap = [library](int key) {
    try {
      return library->read(key);
    } catch (const std::exception&) {
      return QImage();  // the box stays empty, as for a key without picture
    }
  };
  s.pickBitmap = [this](int key) -> std::optional<int> {
    bitmaps::BitmapExplorer picker(bitmapServices(), this);
    picker.lKeyStart = picker.lKeyResult = key;
    picker.exec();
    if (picker.lKeyStart == key || picker.lKeyStart < 0) return std::nullopt;
    return picker.lKeyStart;
  };
  s.settings = &context_.settings;
  design_window::designActiveRule(*window, run, this);
}

}  // namespace zelmo::shell
