// The statement of erection fasteners: the drawn table, the command, and the file road through
// the add-on.
#include "tarsel/reports/fasteners.h"

#include "common/cp1251.h"
#include "common/vb.h"
#include "platform/ui/events.h"
#include "platform/ui/guarded.h"
#include "platform/ui/vorek2_progress.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/zs56.h"

#include <QFile>
#include <QTimer>

namespace tarsel::reports {

namespace {

using platform::ui::ShowForm1;

struct HeadText {
  int column;
  const char* text;
};

// Draws the title band, 10 high, then the column heads. Their texts wrap to different numbers of
// lines, so the NextRow steps interleave them: column 6 has lines at depths 0, 4, 8 and 12,
// columns 0 and 7 at 0 and 5, the units at 10. The steps add up to 20, where the closing line is
// drawn.
void fastenersHeading(MyAcadDraw& d) {
  d.DrawCellItem(QStringLiteral("pline"), {0});
  d.SelectTextHeight(1);
  d.DrawCellItem(QStringLiteral("txt2"), {0, 48, 7}, QString::fromUtf8(kVmmTitle));
  d.SelectTextHeight(2);
  d.NextRow(0, -10);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  const auto texts = [&](std::initializer_list<HeadText> items) {
    for (const HeadText& t : items) d.DrawCellItem(QStringLiteral("txt2"), {t.column, 3, 6}, QString::fromUtf8(t.text));
  };
  texts({{0, "Наименование"}, {1, "Толщина"}, {2, "Длина"}, {3, "Кол-во"}, {4, "Вес"}, {5, "ГОСТ"}, {6, "Класс"},
         {7, "Приме-"}});
  d.NextRow(0, -4);
  texts({{6, "проч-"}});
  d.NextRow(0, -1);
  texts({{0, "и диаметр"}, {1, "пакета"}, {7, "чания"}});
  d.NextRow(0, -3);
  texts({{6, "ности"}});
  d.NextRow(0, -2);
  texts({{1, "мм"}, {2, "мм"}, {3, "шт."}, {4, "кгс"}});
  d.NextRow(0, -2);
  texts({{6, "болта"}});
  d.NextRow(0, -8);
  d.DrawCellItem(QStringLiteral("pline"), {0});
}

void cell(MyAcadDraw& d, int column, double dx, const QString& text) {
  // An empty value draws nothing, so no empty text objects are left in the table.
  if (text.isEmpty()) return;
  // ColumnX sets the horizontal place that TextAt then uses, so the two calls belong together in
  // this order.
  d.ColumnX(column, dx);
  d.TextAt(text, 5.5);
}

QString mass(double kg) { return common::vb::formatFixed(kg, 2); }

}  // namespace

// Draws the heading, then bolts, nuts and washers as one unbroken run of rows, and the vertical
// lines last, because the bottom of the table is known only after the last row.
void drawFasteners(MyAcadDraw& d, const FastenerLists& lists) {
  fastenersHeading(d);
  bool first = true;
  const auto row = [&](const FastenerLine& line, bool bolt) {
    // The separator is drawn before a row and skipped for the first, which already has the
    // heading's closing line above it.
    if (!first) d.DrawCellItem(QStringLiteral("line"), {0});
    first = false;
    cell(d, 0, 1, shortFastenerName(line.name));
    if (bolt) {
      cell(d, 1, 3, QString::number(line.package));
      cell(d, 2, 3, QString::number(line.length));
      cell(d, 3, 3, QString::number(line.count));
      cell(d, 4, 2, mass(line.weight()));
      cell(d, 5, 3, line.standard);
      cell(d, 6, 3, line.strengthClass);
      cell(d, 7, 1, line.note);
    } else {
      // Nuts and washers leave package, length, class and note blank; count, weight and standard
      // stay in the same columns as for bolts.
      cell(d, 3, 3, QString::number(line.count));
      cell(d, 4, 3, mass(line.weight()));
      cell(d, 5, 3, line.standard);
    }
    d.NextRow(1, 0);
  };
  for (const FastenerLine& l : lists.bolts) row(l, true);
  for (const FastenerLine& l : lists.nuts) row(l, false);
  for (const FastenerLine& l : lists.washers) row(l, false);
  const double top = d.frameTop(), bottom = d.currentY();
  d.WidePolyline(d.columnLeft(0), top, d.columnLeft(0), bottom, 0.3);
  d.WidePolyline(d.frameRight(), top, d.frameRight(), bottom, 0.3);
  // The inner lines start 10 below the top, the height of the title band, so they do not cut
  // through the title. Eight columns need seven of them.
  for (int c = 1; c <= 7; ++c) d.WidePolyline(d.columnLeft(c), top - 10, d.columnLeft(c), bottom, 0.3);
  d.DrawCellItem(QStringLiteral("pline"), {0});
}

void runFastenersStatement(ReportContext& context) {
  // Returns without a message when there is no own database or the model is not open. A missing
  // modelOpen callback does not count as a refusal.
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  FrameSteps steps;
  steps.progressWindow = true;
  ReportFrame frame(context, steps);
  BoltSetLookup lookup(context.zs56 ? context.zs56->sharedConnection(QString::fromLatin1(kSharedBase)) : nullptr);
  const std::vector<BoltRow> rows = readBoltRows(frame.own());
  ShowForm1(platform::ui::kProgressMaximum, int(rows.size()));
  // All rows are resolved before drawing begins, so the progress window and the wait state are
  // finished before the drawing is started.
  const FastenerLists lists = CollectFasteners(rows, lookup);
  ShowForm1(platform::ui::kProgressFull, 0);
  ShowForm1(platform::ui::kProgressClose, 0);
  frame.endWait();

  MyAcadDraw draw(frame.drawEnvironment());
  draw.AttachDocument(frame.acad(), context.workDrawingName);
  Tspecparams params = frame.startParameters();
  // A result of 1 from Start ends the command through an exception, so neither drawFasteners nor
  // Finish runs.
  if (draw.Start(QString::fromLatin1(kCodeVmm), kVmmWidths, 7, params) == 1) throw platform::ui::SilentAbort();
  drawFasteners(draw, lists);
  draw.Finish(2);
}

int PassSettingsToAddOn(const ReportContext& context, const QString& drawingName) {
  // No drawing name means there is nothing to pass on, and this counts as done.
  if (drawingName.isEmpty()) return 0;
  if (const qsizetype dwg = drawingName.toLower().indexOf(QStringLiteral("dwg:")); dwg >= 0) {
    // The name is shown up to and including "dwg", without the colon: for "a.dwg:1" the match is
    // at 2 and left(5) gives "a.dwg".
    ShowInfo(QStringLiteral("Повтор названий открытых чертежей: ") + drawingName.left(dwg + 3));
    return 254;
  }
  if (!context.acad) return 255;
  QString message;
  // Any activation failure is reported as 255 and its message is not shown here; step1 picks the
  // text for the user.
  if (ActivateDrawing(*context.acad, drawingName, context.modelDrawingName, &message) >= 254) return 255;
  const QString font = context.settings ? settingValue(*context.settings, QStringLiteral("Font1")) : QString();
  const QString flat = context.settings ? settingValue(*context.settings, QStringLiteral("flat")) : QString();
  const double h1 = context.zs56 ? context.zs56->headerTextHeight : 2.8;
  const double h2 = context.zs56 ? context.zs56->contentTextHeight : 2.0;
  return TrySendCommandToActiveDrawing(*context.acad, readIni2Command(h1, h2, font, flat)) ? 0 : 255;
}

FastenersFileRoad::FastenersFileRoad(QObject* parent, std::function<ReportContext()> context, QString exeFolder)
    : QObject(parent), makeContext_(std::move(context)), exeFolder_(std::move(exeFolder)), timer_(new QTimer(this)) {
  // Single shot: each step starts the timer again when it is done, so a step that takes longer
  // than a tick is never followed by queued ticks.
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { platform::ui::guarded([this] { tick(); }); });
}

// Defined here and not in the header, where WaitCursor is only declared: unique_ptr needs the
// complete type to delete it.
FastenersFileRoad::~FastenersFileRoad() = default;

// Returns to the idle state, where running() is false. context_ is kept, because callers still use
// its callbacks and drawing names for messages after stopping.
void FastenersFileRoad::stop() {
  timer_->stop();
  step_ = -1;
  waited_ = 0;
  wait_.reset();
}

void FastenersFileRoad::start() {
  stop();  // a run in progress is given up
  // The checks work on a local context; context_ is replaced only when all of them have passed.
  ReportContext context = makeContext_();
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  if (const QString refusal = autoCadIdleRefusal(context.acad); !refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  if (context.postPendingEdit) context.postPendingEdit();
  if (context.highlightOn && context.highlightOn() && context.unhighlightAll) context.unhighlightAll();
  // The add-on draws into the working drawing: without it nothing starts.
  requireWorkDrawing(context, true);
  context_ = std::move(context);
  // Step 0: the model drawing answers first; an old answer must not be taken for a new one.
  wait_ = std::make_unique<platform::ui::WaitCursor>();
  QString message;
  ActivateDrawing(*context_.acad, context_.modelDrawingName, context_.modelDrawingName, &message);
  QFile::remove(exeFolder_ + QString::fromLatin1(kBoltsFile));
  step_ = 1;
  timer_->start(tickMs);
}

// Runs one step and arms the timer for the next. An exception first resets the run through stop,
// then goes on to the guarded wrapper set up in the constructor.
void FastenersFileRoad::tick() {
  try {
    switch (step_) {
      case 1:
        // On false, step1 has either armed the timer itself to keep waiting or ended the run, so
        // nothing may be started here.
        if (!step1()) return;
        break;
      case 2:
        step2();
        break;
      case 3:
        step3();
        return;
      default:
        return;
    }
    timer_->start(tickMs);
  } catch (...) {
    stop();
    throw;
  }
}

// Asks the add-on for "_bolts.txt" (once), then waits for it tick by tick.
bool FastenersFileRoad::step1() {
  const QString file = exeFolder_ + QString::fromLatin1(kBoltsFile);
  // waited_ also serves as the "not yet sent" flag: it is 0 only on the first pass, and the first
  // miss below raises it to 1.
  if (waited_ == 0 && !TrySendCommandToActiveDrawing(*context_.acad, QStringLiteral("(AllBoltsProps nil)"))) {
    stop();
    bringProgramToFront();
    ShowInfo(QStringLiteral("Повторите команду (код=1)"));
    return false;
  }
  if (!QFile::exists(file)) {
    // With the default values the command goes out on the first tick and the 30th miss gives up,
    // roughly 30 seconds after start.
    if (++waited_ >= timeoutTicks) {
      stop();
      bringProgramToFront();
      ShowInfo(QStringLiteral("AutoCAD не записал файл ") + QString::fromLatin1(kBoltsFile) +
               QStringLiteral(". Повторите команду (код=2)"));
      return false;
    }
    timer_->start(tickMs);
    return false;
  }
  waited_ = 0;
  // Besides the settings, this call makes the working drawing the active one, which step3 relies
  // on when it sends its command to the active drawing.
  if (const int passed = PassSettingsToAddOn(context_, context_.workDrawingName); passed != 0) {
    stop();
    bringProgramToFront();
    // For 254 the message has already been shown; 255 came back silently, so the text is chosen
    // here by whether the working drawing is open. A failure while asking counts as not open.
    if (passed == 255) {
      bool open = false;
      try {
        qint64 handle = 0;
        open = !openDrawingName(*context_.acad, context_.workDrawingName, handle).isEmpty();
      } catch (const std::exception&) {
      }
      ShowInfo(open ? QStringLiteral("Настройки не переданы в AutoCAD. Повторите команду")
                    : workDrawingNotOpenText(context_.workDrawingName));
    }
    return false;
  }
  step_ = 2;
  return true;
}

void FastenersFileRoad::step2() {
  bringProgramToFront();
  const auto path = [this](const char* name) { return std::filesystem::path((exeFolder_ + QString::fromLatin1(name)).toStdString()); };
  BoltSetLookup lookup(context_.zs56 ? context_.zs56->sharedConnection(QString::fromLatin1(kSharedBase)) : nullptr);
  const int decimals = context_.settings ? readSettingValues(*context_.settings).values.prec1 : 2;
  // Decimals come from the settings, or 2 without them, and are held to the range 0 to 3. Both
  // files are read and written in code page 1251.
  common::cp1251::writeLines(path(kBolts1File), buildBolts1Lines(common::cp1251::readLines(path(kBoltsFile)), lookup,
                                                                 std::clamp(decimals, 0, 3)));
  if (context_.minimizeProgram) context_.minimizeProgram();
  step_ = 3;
}

void FastenersFileRoad::bringProgramToFront() const {
  if (context_.bringProgramToFront) context_.bringProgramToFront();
}

void FastenersFileRoad::step3() {
  const bool sent = TrySendCommandToActiveDrawing(*context_.acad, QStringLiteral("(VedMontMetiz)"));
  // The run is ended before any message appears, so that no wait cursor or step state remains
  // while the user reads it.
  stop();
  if (!sent) ShowInfo(QStringLiteral("Повторите команду (код=1)"));
}

}  // namespace tarsel::reports
