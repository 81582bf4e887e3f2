// The main window's designer command: the silent dialog-page check of the active complete rule,
// then the designer on it, with the captions, tables, pictures and pickers it works with.
#include "zelmo/shell/main_window.h"

#include "platform/db/db.h"
#include "platform/process/process.h"
#include "platform/ui/ui_services.h"
#include "zelmo/bitmaps/bitmap_explorer.h"
#include "zelmo/bitmaps/bitmap_library.h"
#include "zelmo/design_window/design_run.h"
#include "zelmo/designer_ui/caption_picker.h"
#include "zelmo/designer_ui/source_pickers.h"
#include "zelmo/designer/dependency_check.h"
#include "zelmo/designer/source_choices.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/prompts/prompt_table.h"
#include "zelmo/shell/check_commands.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <QHash>
#include <memory>

namespace zelmo::shell {
using namespace Qt::StringLiterals;
namespace {

// These are the indexes under which a rule window's editors are asked for the parts, so editor(2)
// is the D part; they must follow the window's own part order.
constexpr int kPartQ = 1, kPartD = 2, kPartA = 3;

// The caption texts ("UPS" prompts) by number, read once per designer run.
QHash<qint64, QString> readCaptions(const QString& connection) {
  // A failed read is told in a message box and not passed on: the caller gets the map as far as it
  // was filled, and the designer command carries on with it. Of two rows with one number the later
  // one wins.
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

// Runs in three stages: the check of the part texts, which can end the command; the filling of a
// DesignRun with callbacks into this window; and the designer itself. State that several callbacks
// need sits in shared pointers captured by value, so it lives as long as any callback holding it.
void MainWindow::openDesigner() {
  editor::RuleWindow* window = ruleWindows_->active();
  if (!window || window->kind() != editor::WindowKind::Complete) return;
  const language::SetupSettings& setup = language::setupSettings();
  // Any setting other than 1 leaves part Q out: the check then runs in AD mode and the designer
  // does not judge values.
  const bool withQ = setup.qForDesigner == 1;
  const auto captions = std::make_shared<QHash<qint64, QString>>(readCaptions(context_.connections.get(db_names::kControlStructure)));

  designer::CheckServices check;
  check.message = &msgText;
  check.isUserPrompt = [captions](int n) { return captions->contains(n); };
  check.isKnownTable = [this](const QString& reference) { return context_.references.isKnownTable(reference); };
  check.runQ = [this](const designer::TokenRows& rows) { return evaluatePartQ(*this, rows); };
  const auto text = [window](int part) { return window->editor(part)->ruleText(); };
  // The parts go in as D, A, Q, not in index order. The text of Q is handed over in either mode.
  const designer::CheckOutcome outcome = designer::checkDependencies(
      text(kPartD), text(kPartA), text(kPartQ), withQ ? designer::CheckMode::ADQ : designer::CheckMode::AD, true, true, check);
  // The box and the verdict are separate: a message alone does not stop the command, only a check
  // that did not pass does.
  if (outcome.box)
    platform::ui::current().messageBox(*outcome.box, msgText(77), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
  if (!outcome.passed) return;

  design_window::DesignRun run;
  run.catalogue = context_.references.tables();
  run.readColumns = designer::hostColumnReader(context_.lookup());
  run.formatPart = [this](const QString& part, const QString& name) { return ruleWindows_->formatPart(part, name); };
  // Without values from part Q the designer starts on a stack made of one default row.
  run.stack = withQ && outcome.itemValues ? *outcome.itemValues : designer::ItemValues{designer::ItemValueRow{}};

  design_window::DesignerServices& s = run.window;
  s.caption = &capText;
  s.message = &msgText;
  // Number -1 stands for message 113 instead of a prompt; a number that was not read gives an
  // empty text.
  s.promptCaption = [captions](int n) { return n == -1 ? msgText(113) : captions->value(n); };
  s.judgeValues = withQ;
  // Each combo source is judged once a run: the judging reads the table's columns.
  const designer::SourceJudge judge = designer::catalogueJudge(run.catalogue, run.readColumns);
  // Shared, so that copies of the judge callback use one cache. The key is the source exactly as
  // spelled, so two spellings of one table are judged separately.
  const auto judged = std::make_shared<QHash<QString, bool>>();
  s.judge = {[judged, usable = judge.comboUsable](const QString& source) {
               auto found = judged->find(source);
               if (found == judged->end()) found = judged->insert(source, usable(source));
               return *found;
             },
             judge.listCatalogued};
  s.colours = {setup.designerWrongBack, setup.designerWrongText, setup.designerMissingBack, setup.designerMissingText};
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
    // The choice comes back in lKeyStart. Opened on 12, a return of 12 or of -1 means nothing was
    // picked, while 15 is handed on as the new key.
    if (picker.lKeyStart == key || picker.lKeyStart < 0) return std::nullopt;
    return picker.lKeyStart;
  };
  const auto captionContext = std::make_shared<designer_ui::CaptionContext>(
      designer_ui::CaptionContext{context_.connections.get(db_names::kControlStructure), &capText, &msgText,
                                  &context_.settings});
  // The picker's prompt editor may add or change captions: the open browsers and the rule
  // windows' checks read them again once the designer closes.
  const auto captionsEdited = std::make_shared<bool>(false);
  s.pickCaption = [this, captionContext, captionsEdited](const design_window::PickedCaption& current)
      -> std::optional<design_window::PickedCaption> {
    *captionsEdited = true;
    // The flag is set before the picker opens because a prompt may be edited there even if no
    // caption is then chosen.
    const std::optional<int> number = designer_ui::pickCaption(this, *captionContext, current.number);
    if (!number) return std::nullopt;
    // The text is asked for through the caption context, as the map read at the start does not
    // know captions added or changed since.
    return design_window::PickedCaption{*number, designer_ui::promptCaption(*captionContext, *number)};
  };
  const auto sources = std::make_shared<designer_ui::SourceContext>(
      designer_ui::hostSourceContext(run.catalogue, context_.lookup(), &capText, &msgText));
  sources->settings = &context_.settings;
  s.pickValue = [this, sources](const QString& typed, designer::ValueKind kind) {
    return designer_ui::pickItemValue(this, typed, kind, *sources);
  };
  s.pickCombo = [this, sources](const design_window::PickedComboValue& current)
      -> std::optional<design_window::PickedComboValue> {
    const std::optional<designer::TableChoice> table = designer_ui::chooseComboTable(this, current.source, *sources);
    if (!table) return std::nullopt;
    // A table "T" in database "X" becomes "X.T"; without a database it is just "T".
    const QString source = table->database.isEmpty() ? table->table : table->database + u'.' + table->table;
    const std::optional<QString> key = designer_ui::chooseComboRecord(this, *table, current.key, *sources);
    // Leaving the record choice without a key still takes the new table and keeps the former key;
    // only leaving the table choice changes nothing.
    return design_window::PickedComboValue{source, key.value_or(current.key)};
  };
  s.pickListTable = [this, sources](const QString& table) -> std::optional<QString> {
    const std::optional<designer::TableChoice> chosen = designer_ui::chooseListTable(this, table, *sources);
    if (!chosen) return std::nullopt;
    // Unlike the combo source, the list table is returned without its database.
    return chosen->table;
  };
  s.settings = &context_.settings;
  design_window::designActiveRule(*window, run, this);
  // With no writer named, no open prompt browser is skipped in the rereading.
  if (*captionsEdited) followTextWrites(nullptr);
}

}  // namespace zelmo::shell
