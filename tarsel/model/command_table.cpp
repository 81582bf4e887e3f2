// The main window's command table.
#include "tarsel/model/command_table.h"

#include "tarsel/model/acad_commands.h"
#include "tarsel/model/command_context.h"
#include "tarsel/model/grid_commands.h"
#include "tarsel/model/main_window.h"

#include <algorithm>

namespace tarsel {

CommandSpec commandRow(const char* tb, const char* mi, const QString& caption, const QString& hint, CommandMenu menu,
                       bool model, bool checkable, bool hidden) {
  CommandSpec c;
  c.toolButton = QString::fromLatin1(tb);
  c.menuItem = QString::fromLatin1(mi);
  c.id = c.toolButton.isEmpty() ? c.menuItem : c.toolButton;
  c.caption = caption;
  c.hint = hint.isEmpty() ? caption : hint;
  c.menu = menu;
  c.modelCommand = model;
  c.checkable = checkable;
  c.hiddenButton = hidden;
  return c;
}

namespace {

CommandSpec command(const char* tb, const char* mi, const QString& caption, const QString& hint, CommandMenu menu,
                    bool model, bool checkable = false, bool hidden = false) {
  return commandRow(tb, mi, caption, hint, menu, model, checkable, hidden);
}

CommandSpec command(CommandSpec row, std::function<void(CommandContext&)> handler) {
  row.handler = std::move(handler);
  return row;
}

// The AutoCAD commands' handlers, once the window has installed them.
template <class Click>
std::function<void(CommandContext&)> onAcadCommands(Click click) {
  return [click](CommandContext& context) {
    if (AcadCommands* commands = acadCommandsOf(windowOf(context))) (commands->*click)();
  };
}

std::vector<CommandSpec> buildCommands() {
  using M = CommandMenu;
  const QString none;
  return {
      command(command("TBreadmdb", "MIreadm", QStringLiteral("Считать информацию из модели"), none, M::Model, false),
              onAcadCommands(&AcadCommands::TBreadmdbClick)),
      command("TBmark", "MImark", QStringLiteral("Подсветка в AutoCAD"), QStringLiteral("Подсветить сборку в AutoCAD"),
              M::Model, true, true),
      command(command("TBpart2rec", "C1", QStringLiteral("Модель->Cписок"), none, M::Model, true),
              onAcadCommands(&AcadCommands::TBpart2recClick)),
      command(command("TBmhide", "MIskrstr", QStringLiteral("Скрыть структуру"), none, M::Model, true, true), TBmhideClick),
      command(command("TBmhide2", "MIsgrelem", QStringLiteral("Сгруппировать элементы"), none, M::Model, true, true),
              TBmhide2Click),
      command("TBautomark", "MIamark", QStringLiteral("Автомаркировка..."), none, M::Model, true),
      command("TBcateg", "MIcateg", QStringLiteral("Категории конструкций"), none, M::Model, true),
      command("TBmake_tsm", "MItsm", QStringLiteral("Техническая спецификация металла"),
              QStringLiteral("Техническая спецификация металла на объект"), M::Table, true),
      command("TBvedotprel", "MIvoemod", QStringLiteral("Ведомость отправочных элементов по модели"),
              QStringLiteral("Ведомость отправочных элементов по схеме"), M::Table, true),
      command("TBvedotpreldwg", "MIvoedraw", QStringLiteral("Ведомость отправочных элементов по чертежу"),
              QStringLiteral("Ведомость отправочных элементов по схеме (dwg)"), M::Table, true, false, true),
      command("TBac71", "MIac71", QStringLiteral("АС7 &1"), QStringLiteral("Спецификация марки АС, тип 1"), M::Table, true),
      command("TBac72", "MIac72", QStringLiteral("АС7 &2"), QStringLiteral("Спецификация марки АС, тип 2"), M::Table, true),
      command("TBac73", "MIac73", QStringLiteral("АС7 &3"), QStringLiteral("Спецификация марки АС, тип 3"), M::Table, true),
      command("", "MIvemod", QStringLiteral("Ведомость элементов по модели"), none, M::Table, true),
      command("TBvedel_new", "", QStringLiteral("Ведомость элементов (по всей модели)"), none, M::Table, true),
      command("TBvedeldwg", "MIvedraw", QStringLiteral("Ведомость элементов по чертежу"),
              QStringLiteral("Ведомость элементов (по чертежу)"), M::Table, true, false, true),
      command("TBspecLast", "MIsoe", QStringLiteral("Спецификация отправочных элементов"), none, M::Table, true),
      command("", "MIspoeexcel", QStringLiteral("Спецификация отправочных элементов в Excel"), none, M::Table, true),
      command("", "MIvemodexcel", QStringLiteral("Ведомость отправочных элементов в Excel"), none, M::Table, true),
      command("TBvmm_new", "MIvmm", QStringLiteral("Ведомость монтажных метизов"), none, M::Table, true),
      command("TBvmm", "", QStringLiteral("Ведомость монтажных метизов (AutoCAD)"), none, M::Table, true, false, true),
      command("TBvms", "MIvmsh", QStringLiteral("Ведомость сварных швов"), none, M::Table, true),
      command("TBcover", "MIpokr", QStringLiteral("Площади покрытий"), none, M::Table, true),
      command("TBvybmet", "", QStringLiteral("Выборка металла"), none, M::Table, true),
      command("TBexcel", "", QStringLiteral("Экспорт в Excel"), none, M::Table, true),
      command("TBconfig", "N5", QStringLiteral("Общие настройки"), none, M::Settings, false),
      command("TBbconfig", "N4", QStringLiteral("Настойки базы профилей"), none, M::Settings, false),
      command(command("", "N6", QStringLiteral("Выход"), none, M::Settings, false), [](CommandContext& c) { windowOf(c).close(); }),
      command(command("", "MIabout", QStringLiteral("О программе"), none, M::Help, false),
              [](CommandContext& c) { windowOf(c).MIaboutClick(); }),
  };
}

std::vector<CommandSpec>& commandTable() {
  static std::vector<CommandSpec> commands = buildCommands();
  return commands;
}

std::vector<std::function<void(CommandContext&)>>& commandSetups() {
  static std::vector<std::function<void(CommandContext&)>> setups;
  return setups;
}

}  // namespace

const std::vector<CommandSpec>& mainWindowCommands() { return commandTable(); }

void addCommandRows(std::vector<CommandSpec> rows) {
  std::vector<CommandSpec>& table = commandTable();
  for (CommandSpec& row : rows) {
    auto same = std::find_if(table.begin(), table.end(), [&](const CommandSpec& c) { return c.id == row.id; });
    if (same != table.end()) *same = std::move(row);
    else table.push_back(std::move(row));
  }
}

void addCommandSetup(std::function<void(CommandContext&)> setup) { commandSetups().push_back(std::move(setup)); }

void runCommandSetups(CommandContext& context) {
  for (const auto& setup : commandSetups()) setup(context);
}

const CommandSpec* findCommand(const QString& nameOrId) {
  for (const CommandSpec& c : mainWindowCommands())
    if (c.id == nameOrId || c.toolButton == nameOrId || c.menuItem == nameOrId) return &c;
  return nullptr;
}

bool commandEnabled(const CommandSpec& command, int state, bool weldButtonVisibleAtStart) {
  if (!command.modelCommand) return true;
  if (command.id == QLatin1String("TBvms")) return state > 9 && weldButtonVisibleAtStart;
  return state > 9;
}

}  // namespace tarsel
