// The host product's steel objects as they live in a drawing: entities (the axis line of a
// member, the outline of a plate, a bolt circle, a weld line, a mark label text) carrying their
// properties as "key=value" extended data under the application MRVSTEEL.
#pragma once

#include "platform/cad/entity.h"

#include <QString>

namespace cadhost {

struct SteelObject {
  QString handle;
  // "beam", "plate", "bentplate", "stair", "grating", "spec", "bolt", "weld" or "label".
  QString kind;
  QString role;        // role key (host table ModelRole)
  QString profclass;   // profile class (catalogue TypeNameText); "_..." for plates
  QString profile;     // host section name; a compound section starts with its count ("2L 75x6")
  QString mater;       // material key (host table Material)
  double length = 0;   // overall (cut) length, mm
  double axisLength = 0;
  double rotation = 0;  // members: the section turned about the axis, degrees
  double width = 0, thick = 0, perim = 0;
  double area = 0;     // plates: outline area, mm²
  double mass = 0;     // stairs, gratings, special parts: their mass as the host knows it, kg
  int compprofqty = 1;
  // Assembly: mark prefix, main-part number, part number, the assembly's main-part handle, and
  // the part's place in its assembly (equal in identical assemblies).
  QString prefix, mpn, spn, mhandle;
  int refx = 0, refy = 0, refz = 0;
  // Properties Tarsel edits.
  QString annot, markakm, note, cover, usilm, usiln, usilq, eskiz, grkonstr, listNumb;
  // Bolt groups.
  double paket = 0;
  int diam = 0, boltLength = 0, bbxx = 0, bbyy = 0;
  QString komplekt, prochn, gost, boltKind;
  // Welds.
  QString wkat;
  int wlen = 0, weldLow = 0;
  // Mark labels: the text shown.
  QString label;

  bool isPart() const { return kind != "bolt" && kind != "weld" && kind != "label"; }
};

bool isSteel(const platform::cad::Entity& e);
// Identity reads only what places an object in the model (kind, mark prefix, main-part and
// part numbers, main-part handle, reference axes, weld leg and length): a quick pass over
// large models.
enum class SteelRead { All, Identity };
SteelObject readSteel(const platform::cad::Entity& e, SteelRead what = SteelRead::All);
// Writes every property (empty texts and zeros included) into the entity's extended data.
void writeSteel(const SteelObject& s, platform::cad::Entity& e);
// Sets one property by its key ("note", "annot", ...); false for an unknown key.
bool setSteelProperty(platform::cad::Entity& e, const QString& key, const QString& value);

}  // namespace cadhost
