// Attaching to AutoCAD, listing and activating drawings, and sending command text.
#include "tarsel/link/autocad_link.h"

#include "platform/cad/command_quoting.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace tarsel {

using platform::automation::Error;

// Finds a running AutoCAD through COM-style automation ids, lists its drawings, and passes command
// text to them. ConnectAutoCad turns the raw result of FindRunningAutoCAD into lists and a
// message; later calls work on the application object it hands out. Drawings are addressed by
// name, with the window handle as the way to recognise one that was renamed. The sends share
// commandText, and they differ in how they report failure: by code, by bool or by exception. The
// remaining functions turn those failures into text for the user.
QString commandText(const QString& command) {
  // "regen" becomes "_regen" plus the carriage return, while "(princ)" keeps its start, because an
  // underscore in front would break a Lisp expression. In AutoCAD the underscore selects the
  // international command name, so the text works in a localised version.
  const bool keep = command.startsWith('_') || command.startsWith('(');
  return (keep ? command : '_' + command) + '\r';
}

QString quotedValue(const QString& value) { return platform::cad::quoteCommandInput(value); }

// Anchored at the end, so a colon elsewhere, as after a drive letter, does not count as a suffix.
static const QRegularExpression kSuffix(":\\d+$");

bool isDuplicateDrawingName(const QString& name) { return kSuffix.match(name).hasMatch(); }
QString nameBeforeSuffix(const QString& name) { return QString(name).remove(kSuffix); }

// Starts by resetting out, so nothing from an earlier call survives. A result of 0 can still leave
// application and versionCode set with both indexes at -1, so callers must look at the count
// before they use an index.
int FindRunningAutoCAD(RunningAutoCad& out) {
  out = {};
  const struct { const char* progId; int code; } ids[] = {
      {"AutoCAD.Application.16", 16}, {"AutoCAD.Application.16.1", 161}, {"AutoCAD.Application.16.2", 161}};
  for (const auto& id : ids) {
    // A failed attach just moves on to the next id; the first that answers wins.
    try {
      out.application = AcadApplication::attach(id.progId);
      out.versionCode = id.code;
      break;
    } catch (const Error&) {
    }
  }
  if (!out.application) return -1;
  try {
    qint64 active = 0;
    try {
      active = out.application->activeDocument().hwnd();
    } catch (const Error& e) {
      // A lost connection goes to the outer handler, which clears out and returns -1. Other errors
      // mean that AutoCAD is there but has no readable active drawing.
      if (e.code() == platform::automation::kDisconnected) throw;
      return 0;
    }
    const auto docs = out.application->documents();
    const int count = docs.count();
    for (int i = 0; i < count; ++i) {
      const auto doc = docs.item(i);
      out.handles.push_back(doc.hwnd());
      out.names << doc.name();
      if (out.handles.back() == active) out.modelIndex = i;
    }
    // No listed handle equalled the active one, so the first drawing stands in as the model.
    if (out.modelIndex < 0) out.modelIndex = 0;
    out.workIndex = 0;
    if (count > 0) {
      out.modelHandle = out.handles[out.modelIndex];
      out.workHandle = out.handles[0];
    }
    return count;
  } catch (const Error&) {
    out = {};  // AutoCAD went away while we listed its drawings
    return -1;
  }
}

DrawingLists ConnectAutoCad() {
  RunningAutoCad found;
  const int count = FindRunningAutoCAD(found);
  DrawingLists lists;
  lists.versionCode = found.versionCode;
  lists.application = found.application;
  // The application was copied into lists above and has to be dropped again here, so that a failed
  // connection leaves none behind.
  if (found.versionCode <= 0 || count < 0) {
    lists.message = autoCadNotRunningText();
    lists.application.reset();
    return lists;
  }
  // The application is kept in this case, while the empty names make canRead false. Returning here
  // also protects the index lookups below, which need at least one drawing.
  if (count == 0) {
    lists.message = "Не открыт файл модели или AutoCAD занят";
    return lists;
  }
  lists.names = found.names;
  lists.handles = found.handles;
  lists.modelDrawingName = found.names[found.modelIndex];
  lists.workDrawingName = found.names[found.workIndex];
  lists.modelHandle = found.modelHandle;
  lists.workHandle = found.workHandle;
  return lists;
}

// The suffix check comes before AutoCAD is contacted, so 254 does not depend on its state. message
// is written in that case only; with 255 it keeps what it held.
int ActivateDrawing(const AcadApplication& app, const QString& name, const QString& modelDrawingName, QString* message) {
  const QString target = name.isEmpty() ? modelDrawingName : name;
  if (isDuplicateDrawingName(target)) {
    if (message) *message = "Повтор названий открытых чертежей: " + nameBeforeSuffix(target);
    return 254;
  }
  try {
    if (app.activeDocument().name() == target) return 0;
    app.setActiveDocument(app.documents().item(target));
    return 1;
  } catch (const Error&) {
    return 255;
  }
}

// The name takes precedence over the handle. If A.dwg with handle 7 was saved as B.dwg, the result
// is "B.dwg" and the handle stays 7; if another A.dwg with handle 9 is open, the result is "A.dwg"
// and the handle becomes 9.
QString openDrawingName(const AcadApplication& app, const QString& name, qint64& handle) {
  const auto docs = app.documents();
  const int count = docs.count();
  QString renamed;
  for (int i = 0; i < count; ++i) {
    const auto doc = docs.item(i);
    const QString open = doc.name();
    if (open == name) {
      handle = doc.hwnd();
      return open;
    }
    // Only remembered, not returned, because a later drawing may still match by name. A handle of
    // 0 means none is known and matches nothing.
    if (handle != 0 && renamed.isEmpty() && doc.hwnd() == handle) renamed = open;
  }
  if (renamed.isEmpty()) handle = 0;
  return renamed;
}

// names and handles are parallel lists: the position of a handle selects the listed name. Open
// drawings whose handle is not listed are ignored.
std::vector<std::pair<QString, QString>> renamedDrawings(const AcadApplication& app, const QStringList& names,
                                                         const std::vector<qint64>& handles) {
  const auto docs = app.documents();
  const int count = docs.count();
  std::vector<std::pair<QString, QString>> renamed;
  for (int i = 0; i < count; ++i) {
    const auto doc = docs.item(i);
    const auto listed = std::find(handles.begin(), handles.end(), doc.hwnd());
    if (listed == handles.end()) continue;
    // value gives an empty text when names is shorter than handles, and the check below then skips
    // the drawing.
    const QString was = names.value(int(listed - handles.begin())), now = doc.name();
    if (!was.isEmpty() && was != now) renamed.emplace_back(was, now);
  }
  return renamed;
}

QString workDrawingNotOpenText(const QString& name) {
  if (name.isEmpty())
    return QStringLiteral("Рабочий чертеж не выбран. Откройте чертеж в AutoCAD, обновите список чертежей кнопкой \"...\" "
                          "и выберите рабочий чертеж.");
  return QStringLiteral("Рабочий чертеж %1 не открыт в AutoCAD: таблица не построена.\n"
                        "Откройте его в AutoCAD или выберите другой рабочий чертеж, обновив список чертежей кнопкой \"...\".")
      .arg(name);
}

// Reports through SendResult and lets no automation error out. The idle check comes first, so a
// busy AutoCAD gives kBusy even when the drawing is not open.
int SendCommandToDrawing(const AcadApplication& app, const QString& command, const QString& drawingName) {
  try {
    if (!app.isQuiescent()) return kBusy;
    const auto docs = app.documents();
    const int count = docs.count();
    for (int i = 0; i < count; ++i) {
      const auto doc = docs.item(i);
      // The comparison is exact, including case. The first match ends the search whether or not
      // the send succeeds.
      if (doc.name() != drawingName) continue;
      try {
        doc.sendCommand(commandText(command));
        return kSent;
      } catch (const Error&) {
        return kSendFailed;
      }
    }
    return kNoSuchDrawing;
  } catch (const Error&) {
    return kSendFailed;
  }
}

bool SendCommandToActiveDrawing(const AcadApplication& app, const QString& command) {
  // commandText would turn an empty command into a lone underscore with a carriage return, which
  // would still be sent.
  if (command.isEmpty()) throw std::invalid_argument("empty command");
  SendCommandTo(app, command);
  return true;
}

// Only automation errors become false; the invalid_argument for an empty command still reaches the
// caller.
bool TrySendCommandToActiveDrawing(const AcadApplication& app, const QString& command) {
  try {
    return SendCommandToActiveDrawing(app, command);
  } catch (const Error&) {
    return false;
  }
}

void SendCommandTo(const AcadApplication& app, const QString& command) {
  app.activeDocument().sendCommand(commandText(command));
}

// Bypasses commandText because the Escape character must arrive alone. The function is noexcept,
// so an exception that got past the handler would end the program.
void CancelActiveCommand(const AcadApplication& app) noexcept {
  try {
    app.activeDocument().sendCommand(QString(QChar(0x1b)));  // Escape: no prefix, no carriage return
  } catch (...) {
    // AutoCAD is gone or refuses: there is nothing left to end.
  }
}

void UnmarkObjects(const AcadApplication& app) { SendCommandToActiveDrawing(app, "_MrvM4CommUnmarkObjects"); }

// The order matters: old markings go first, then the pick-first selection is used up, and only
// then is the named set built and handed to the marking command.
void MarkObjects(const AcadApplication& app, const QStringList& handles) {
  UnmarkObjects(app);
  const auto doc = app.activeDocument();
  if (doc.pickfirstSelectionSet().count() > 0) SendCommandToActiveDrawing(app, "_select");
  const auto sets = doc.selectionSets();
  // A set of this name can remain when an earlier run threw before its final remove, so it is
  // deleted before a new one is added.
  if (const auto old = sets.find("IVLK_MARK"); !old.isNull()) old.remove();
  const auto set = sets.add("IVLK_MARK");
  std::vector<platform::cad::api::Entity> objects;
  objects.reserve(handles.size());
  for (const auto& h : handles) {
    try {
      objects.push_back(doc.handleToObject(h));
    } catch (const Error& e) {
      // An error for a single handle skips that object, but a lost connection stops the whole
      // marking, since the remaining lookups would fail as well.
      if (e.code() == platform::automation::kDisconnected) throw;
    }
  }
  set.addItems(objects);
  // The command picks the objects up by the set's name, so the set may be removed only after the
  // send has returned. The trailing space ends the name as an input, and commandText adds the
  // carriage return after it.
  SendCommandToActiveDrawing(app, "_MrvM4CommMarkSelAdd _G IVLK_MARK ");
  set.remove();
}

// The error code decides first; the message text is examined only for codes without wording of
// their own.
QString autoCadErrorText(const platform::automation::Error& error) {
  using namespace platform::automation;
  qWarning("AutoCAD: %s", qPrintable(error.message()));
  const QString refresh = QStringLiteral("обновите список чертежей кнопкой \"...\"");
  switch (error.code()) {
    case kNotRunning:
    case kDisconnected: return autoCadNotRunningText();  // in the words of every command's own check
    case kRejected:
      return QStringLiteral("AutoCAD занят. Завершите команду в AutoCAD и повторите.");
    default:
      break;
  }
  static const QRegularExpression noDocument(QStringLiteral("^no (?:open|active) document ?(.*)$"));
  // "no open document plan.dwg" captures "plan.dwg" and names that drawing in the advice; "no
  // active document" captures nothing and gives the text for no open drawing.
  if (const auto m = noDocument.match(error.message()); m.hasMatch()) {
    const QString name = m.captured(1).trimmed();
    return (name.isEmpty() ? QStringLiteral("В AutoCAD не открыт ни один чертеж.\nОткройте модель и рабочий чертеж в AutoCAD, ")
                           : QStringLiteral("Чертеж %1 не открыт в AutoCAD.\nОткройте его в AutoCAD, ").arg(name)) +
           refresh + QStringLiteral(" и повторите команду.");
  }
  return QStringLiteral("AutoCAD не выполнил команду Tarsel.\nПроверьте, что в AutoCAD открыты модель и рабочий чертеж, ") +
         refresh + QStringLiteral(" и повторите команду.");
}

// kSent and unknown codes give an empty text, so a caller can show the result whenever it is not
// empty.
QString sendFailureMessage(int result, const QString& drawingName) {
  switch (result) {
    case kBusy: return "AutoCAD занят";
    case kNoSuchDrawing: return "Чертеж " + drawingName + " не найден. Пожалуйста, обновите список чертежей";
    case kSendFailed: return "Команда не передана в AutoCAD: чертеж " + drawingName + ". Повторите команду";
    default: return {};
  }
}

QString autoCadNotRunningText() {
  return QStringLiteral("AutoCAD не открыт или занят.\nКогда AutoCAD будет запущен, обновите список чертежей кнопкой \"...\".");
}

QString autoCadIdleRefusal(const std::optional<AcadApplication>& app) {
  if (!app) return autoCadNotRunningText();
  try {
    return app->isQuiescent() ? QString() : QStringLiteral("AutoCAD занят");
  } catch (const Error& e) {
    // A rejected call means that AutoCAD is running but busy, so it gets the same answer as a
    // false isQuiescent. Other automation errors count as not running.
    if (e.code() == platform::automation::kRejected) return QStringLiteral("AutoCAD занят");
    return autoCadNotRunningText();  // it ended or stopped answering
  } catch (const std::exception&) {
    return autoCadNotRunningText();
  }
}

}  // namespace tarsel
