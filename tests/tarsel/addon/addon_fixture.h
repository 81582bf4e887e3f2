// A small model and Tarsel's folders for add-on and model-read tests: the own database and the
// host profile catalogue built from the sample SQL, and a drawing with two identical column
// assemblies (mark К1), one beam (Б1), welds, a bolt group and mark labels.
#pragma once

#include "cadhost/command_line.h"
#include "cadhost/steel_object.h"
#include "platform/cad/session.h"
#include "tarsel/addon/addon.h"
#include "tests/support/temp_dir.h"

#include <QStringList>

#include <ostream>

#include "tests/support/qt_printers.h"

namespace addon_testing {

struct AddonFixture {
  testing_support::TempDir dir;
  tarsel::addon::AddonPaths paths;
  platform::cad::Session session;
  cadhost::CommandLine line;
  platform::cad::OpenDocument* doc = nullptr;
  QStringList columns;  // main-part handles of the two К1 assemblies
  QString beam, bolt;
  QStringList history;

  // withCatalogue: the add-on also knows the host profile catalogue.
  explicit AddonFixture(bool withCatalogue = true);
  void send(const QString& text) { line.run(*doc, text); }
  QString add(cadhost::SteelObject s, platform::cad::EntityKind kind = platform::cad::EntityKind::Line);
};

// Rows of a query on a database file, each as its values' texts joined by "|".
QStringList rows(const QString& file, const QString& sql);

// Runs the schema and data SQL files of a sample database folder into a new file.
void buildSampleDatabase(const QString& sampleFolder, const QString& file);

}  // namespace addon_testing
