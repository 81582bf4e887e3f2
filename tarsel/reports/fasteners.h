// The statement of erection fasteners ("VMM"): the model's permanent bolts, nuts and washers
// with counts and weights, from own table bolts resolved through the bolt-set lookup; drawn as
// a table, or handed to the add-on through "_bolts.txt" and "_bolts1.txt" for it to draw.
#pragma once

#include "tarsel/model/bolt_sets.h"
#include "tarsel/reports/report_frame.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTimer;

namespace platform::db {
class Connection;
}
namespace platform::ui {
class WaitCursor;
}

namespace tarsel {
class TFall;
}

namespace tarsel::reports {

inline constexpr const char* kCodeVmm = "VMM";
inline constexpr const char* kVmmTitle = "Ведомость монтажных метизов (постоянных)";
inline constexpr const char* kBoltsFile = "_bolts.txt";
inline constexpr const char* kBolts1File = "_bolts1.txt";

// One row of own table bolts.
struct BoltRow {
  double paket = 0;
  int bbxx = 0, bbyy = 0, diam = 0, length = 0;
  QString komplekt, prochn, gost, note;
};

// The rows of own table bolts; none when the table is empty (a "***" row is then appended, so
// that the next statement sees an empty model rather than an unread one) or holds that row.
std::vector<BoltRow> readBoltRows(platform::db::Connection& own);

// One aggregated line. Each line carries the values looked up for it, so sorting and a shared
// lookup never mix one line's figures with another's.
struct FastenerLine {
  QString key;       // the aggregation key, fields joined by "=="
  QString name;      // the designation, or "Неопр. болт М16" and the like
  qint64 count = 0;
  double unitWeight = 0;  // of the bolt, nut or washer
  double setWeight = 0;   // bolts: bolt + its set's nuts and washers
  int package = 0, length = 0, diameter = 0;
  QString standard, strengthClass, note, material;
  double weight() const { return double(count) * unitWeight; }
};

struct FastenerLists {
  std::vector<FastenerLine> bolts, nuts, washers;  // each sorted by key as text
};

// Adds resolved bolt records to the three lists.
class FastenerCollector {
 public:
  void add(const TBoltsInfo& info);
  // The lists sorted by key as text (ignoring case).
  FastenerLists finish();

 private:
  void addTo(std::vector<FastenerLine>& lines, QHash<QString, size_t>& index, FastenerLine line);
  FastenerLists lists_;
  QHash<QString, size_t> boltIndex_, nutIndex_, washerIndex_;
};

// Resolves every bolts row (no messages) and collects the lists.
FastenerLists CollectFasteners(const std::vector<BoltRow>& rows, BoltSetLookup& lookup);

// A fastener's name as the tables show it: " - " written "-", the part from "ГОСТ" on cut off,
// and a name longer than 20 characters cut before its first blank at position 20 or later.
QString shortFastenerName(const QString& name);

// "_bolts1.txt" from the lines of "_bolts.txt": bolts, nuts, washers, each sorted as text, as
// name==package==length==count==weight==standard==class==note (weight with `decimals`).
QStringList buildBolts1Lines(const QStringList& boltsLines, BoltSetLookup& lookup, int decimals);

// Draws the statement with a started engine.
void drawFasteners(MyAcadDraw& draw, const FastenerLists& lists);
inline const std::vector<double> kVmmWidths{40, 20, 20, 20, 15, 25, 20, 25};

// "(ReadIni2 (list h1 h2 "font" "flat"))": the add-on's text settings, the numbers written from
// the parsed settings and the texts as Lisp strings.
QString readIni2Command(double headerHeight, double contentHeight, const QString& font, const QString& flat);
// A text as a Lisp string literal: between double quotes, with "\" and """ escaped.
QString lispString(const QString& text);

// The table road (TBvmm_new, MIvmm).
void runFastenersStatement(ReportContext& context);

// The file road (hidden TBvmm): the add-on writes "_bolts.txt" from the model drawing, Tarsel
// answers with "_bolts1.txt", and the add-on draws the statement into the working drawing. One
// step per tick of a 1000 ms timer; the wait for the add-on's file gives up after timeoutTicks
// ticks with a message, and starting the command again cancels a run in progress.
class FastenersFileRoad : public QObject {
 public:
  FastenersFileRoad(QObject* parent, std::function<ReportContext()> context, QString exeFolder);
  ~FastenersFileRoad() override;
  void start();
  bool running() const { return step_ >= 0; }
  int timeoutTicks = 30;
  int tickMs = 1000;

 private:
  void tick();
  void stop();
  bool step1();
  void step2();
  void step3();
  void bringProgramToFront() const;

  std::function<ReportContext()> makeContext_;
  QString exeFolder_;
  ReportContext context_;
  QTimer* timer_;
  int step_ = -1;
  int waited_ = 0;
  std::unique_ptr<platform::ui::WaitCursor> wait_;
};

// PassSettingsToAddOn: the text settings go to the add-on in the named drawing; 0 done, 254 a
// drawing name holding "dwg:" (a message is shown), 255 the send failed.
int PassSettingsToAddOn(const ReportContext& context, const QString& drawingName);

}  // namespace tarsel::reports
