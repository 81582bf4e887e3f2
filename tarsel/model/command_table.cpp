// The main window's command table.
#include "tarsel/model/command_table.h"

namespace tarsel {

namespace {

CommandSpec command(const char* tb, const char* mi, const QString& caption, const QString& hint, CommandMenu menu,
                    bool model, bool checkable = false, bool hidden = false) {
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

std::vector<CommandSpec> buildCommands() {
  using M = CommandMenu;
  const QString none;
  return {
      command("TBreadmdb", "MIreadm", QStringLiteral("Считать информацию из модели"), none, M::Model, false),
      command("TBmark", "MImark", QStringLiteral("Подсветка в AutoCAD"), QStringLiteral("Подсветить сборку в AutoCAD"),
              M::Model, true, true),
      command("TBpart2rec", "C1", QStringLiteral("Модель->Cписок"), none, M::Model, true),
      command("TBmhide", "MIskrstr", QStringLiteral("Скрыть структуру"), none, M::Model, true, true),
      command("TBmhide2", "MIsgrelem", QStringLiteral("Сгруппировать элементы"), none, M::Model, true, true),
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
      command("", "N6", QStringLiteral("Выход"), none, M::Settings, false),
      command("", "MIabout", QStringLiteral("О программе"), none, M::Help, false),
  };
}

}  // namespace

const std::vector<CommandSpec>& mainWindowCommands() {
  static const std::vector<CommandSpec> commands = buildCommands();
  return commands;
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
