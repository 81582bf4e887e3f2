// Steel object properties to and from extended data.
#include "cadhost/steel_object.h"

#include "platform/cad/dxf.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <variant>

namespace cadhost {
namespace {

using Field = std::variant<QString SteelObject::*, double SteelObject::*, int SteelObject::*>;
struct Key {
  const char* name;
  Field field;
  bool identity = false;
};

const Key kKeys[] = {
    {"kind", &SteelObject::kind, true}, {"role", &SteelObject::role}, {"profclass", &SteelObject::profclass},
    {"profile", &SteelObject::profile}, {"mater", &SteelObject::mater}, {"length", &SteelObject::length},
    {"axislength", &SteelObject::axisLength}, {"rotation", &SteelObject::rotation}, {"width", &SteelObject::width}, {"thick", &SteelObject::thick},
    {"perim", &SteelObject::perim}, {"area", &SteelObject::area}, {"mass", &SteelObject::mass}, {"compprofqty", &SteelObject::compprofqty},
    {"prefix", &SteelObject::prefix, true}, {"mpn", &SteelObject::mpn, true}, {"spn", &SteelObject::spn, true},
    {"mhandle", &SteelObject::mhandle, true}, {"refx", &SteelObject::refx, true}, {"refy", &SteelObject::refy, true},
    {"refz", &SteelObject::refz, true}, {"annot", &SteelObject::annot}, {"markakm", &SteelObject::markakm},
    {"note", &SteelObject::note}, {"cover", &SteelObject::cover}, {"usilm", &SteelObject::usilm},
    {"usiln", &SteelObject::usiln}, {"usilq", &SteelObject::usilq}, {"eskiz", &SteelObject::eskiz},
    {"grkonstr", &SteelObject::grkonstr}, {"list_numb", &SteelObject::listNumb}, {"paket", &SteelObject::paket},
    {"diam", &SteelObject::diam}, {"blength", &SteelObject::boltLength}, {"bbxx", &SteelObject::bbxx},
    {"bbyy", &SteelObject::bbyy}, {"komplekt", &SteelObject::komplekt}, {"prochn", &SteelObject::prochn},
    {"gost", &SteelObject::gost}, {"boltkind", &SteelObject::boltKind}, {"wkat", &SteelObject::wkat, true},
    {"wlen", &SteelObject::wlen, true}, {"weldlow", &SteelObject::weldLow, true}, {"label", &SteelObject::label},
};

void assign(SteelObject& s, const Field& f, const QString& item, qsizetype from) {
  std::visit([&](auto member) {
    using T = std::remove_cvref_t<decltype(s.*member)>;
    if constexpr (std::is_same_v<T, QString>) s.*member = item.mid(from);
    else if constexpr (std::is_same_v<T, double>) s.*member = QStringView(item).mid(from).toDouble();
    else s.*member = QStringView(item).mid(from).toInt();
  }, f);
}

QString textOf(const SteelObject& s, const Field& f) {
  return std::visit([&](auto member) -> QString {
    using T = std::remove_cvref_t<decltype(s.*member)>;
    if constexpr (std::is_same_v<T, QString>) return s.*member;
    else return QString::number(s.*member, 'g', 12);
  }, f);
}

// Keys as written (lower case) are found by hash; other spellings by a scan ignoring case.
const Key* findKey(QStringView name) {
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> v;
    for (const auto& k : kKeys) v.push_back(QString::fromLatin1(k.name).toStdU16String());
    return v;
  }();
  static const auto byName = [] {
    std::unordered_map<std::u16string_view, const Key*> map;
    for (size_t i = 0; i < names.size(); ++i) map.emplace(names[i], &kKeys[i]);
    return map;
  }();
  const std::u16string_view probe(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
  if (auto it = byName.find(probe); it != byName.end()) return it->second;
  for (const auto& k : kKeys)
    if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

}  // namespace

bool isSteel(const platform::cad::Entity& e) { return e.hasXData(platform::cad::kHostXDataApp); }

SteelObject readSteel(const platform::cad::Entity& e, SteelRead what) {
  SteelObject s;
  s.handle = e.handle;
  for (const auto& g : e.xdata) {
    if (g.app.compare(QLatin1String(platform::cad::kHostXDataApp), Qt::CaseInsensitive) != 0) continue;
    for (const auto& item : g.items) {
      const qsizetype eq = item.value.indexOf('=');
      if (item.code != 1000 || eq < 0) continue;
      const Key* k = findKey(QStringView(item.value).left(eq));
      if (k && (what == SteelRead::All || k->identity)) assign(s, k->field, item.value, eq + 1);
    }
  }
  return s;
}

void writeSteel(const SteelObject& s, platform::cad::Entity& e) {
  std::erase_if(e.xdata, [](const auto& g) { return g.app.compare(QLatin1String(platform::cad::kHostXDataApp), Qt::CaseInsensitive) == 0; });
  platform::cad::XDataGroup g{platform::cad::kHostXDataApp, {}};
  for (const auto& k : kKeys) {
    const QString v = textOf(s, k.field);
    if (!v.isEmpty() && v != "0") g.items.push_back({1000, QString(k.name) + '=' + v});
  }
  e.xdata.push_back(std::move(g));
}

bool setSteelProperty(platform::cad::Entity& e, const QString& key, const QString& value) {
  const Key* k = findKey(key);
  if (!k) return false;
  e.setXDataValue(platform::cad::kHostXDataApp, QLatin1String(k->name), value);
  return true;
}

}  // namespace cadhost
