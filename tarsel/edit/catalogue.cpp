// The catalogue's rules.
#include "tarsel/edit/catalogue.h"

#include "platform/db/db.h"
#include "platform/db/transaction.h"

namespace tarsel {

namespace {
bool isPlateClass(const QString& key) { return key.startsWith(QLatin1Char('_')); }
// These two plate classes have short names without the leading "_" that other plate classes carry.
bool isNamedPlateClass(const QString& key) { return key == QLatin1String("_8568") || key == QLatin1String("_3626"); }
// A text without a Latin "x" comes back whole; "_200x10" gives "10".
QString afterFirstX(const QString& text) {
  const qsizetype x = text.indexOf(QLatin1Char('x'));
  return x < 0 ? text : text.mid(x + 1);
}
}  // namespace

// For an empty class, "_200x10" becomes class "_19903" with short name "_10"; in class "_8568" the
// same text gives "10". With two components, "2L50x5" splits into the count "2" and "L50x5".
LocatedProfile splitRowProfile(const QString& classKey, const QString& profile, int componentCount) {
  LocatedProfile out;
  out.rowProfile = profile;
  out.classKey = classKey.isEmpty() && profile.startsWith(QLatin1Char('_')) ? QStringLiteral("_19903") : classKey;
  if (out.classKey.isEmpty()) {
    out.result = 1;
    return out;
  }
  if (isNamedPlateClass(out.classKey)) {
    out.shortName = afterFirstX(profile);
  } else if (isPlateClass(out.classKey)) {
    out.shortName = QLatin1Char('_') + afterFirstX(profile);
  } else if (componentCount < 2) {
    out.shortName = profile;
  } else {
    out.countPrefix = profile.left(1);
    out.shortName = out.rowProfile = profile.mid(1);
  }
  return out;
}

// The reverse of the split for plates: width 200 with "_10" gives "_200x10", and with "10" of a
// named class the same text. Other profiles ignore the width.
QString appliedProfileText(const QString& classKey, const QString& shortName, const QString& plateWidth) {
  if (!isPlateClass(classKey)) return shortName;
  const QString thickness = isNamedPlateClass(classKey) || !shortName.startsWith(QLatin1Char('_')) ? shortName : shortName.mid(1);
  return QLatin1Char('_') + plateWidth + QLatin1Char('x') + thickness;
}

bool sameProfileKind(const QString& catalogueClass, const QString& rowClass) {
  return isPlateClass(catalogueClass) == isPlateClass(rowClass);
}

int classPictureIndex(const QString& pict, const QString& key) {
  if (!pict.isEmpty()) {
    // The position is the picture number. The blank entries hold the places of pictures that only
    // a key can reach; they cannot match, as pict is not empty here. An unknown pict gives -1
    // without a look at the key.
    static const QStringList kinds = {"dt", "ru", "nu", "", "", "S", "", "us", "", "", "P"};
    const qsizetype i = kinds.indexOf(pict);
    return i >= 0 && !pict.isEmpty() ? int(i) : -1;
  }
  if (key.startsWith(QLatin1Char('I'))) return 0;
  if (key == QLatin1String("L8509-93")) return 1;
  if (key == QLatin1String("L8510-86")) return 2;
  // "Us" is left out so that "Usr" keys get through to picture 7 below.
  if (key.startsWith(QLatin1Char('C')) || (key.startsWith(QLatin1Char('U')) && key.mid(1, 1) != QLatin1String("s"))) return 3;
  // Tested before the "R" and "S" keys, which would otherwise claim such a key by its first
  // letter.
  if (key.mid(2, 3) == QLatin1String("142")) return 8;
  if (key.startsWith(QLatin1Char('R'))) return 4;
  if (key.startsWith(QLatin1Char('S'))) return 5;
  if (key.startsWith(QLatin1Char('_'))) return 6;
  if (key == QLatin1String("stair")) return 9;
  if (key.startsWith(QLatin1String("Usr"))) return 7;
  return -1;
}

QString gradeField(int index) {
  return index == 9 ? QStringLiteral("CURMATER0") : QStringLiteral("CURMATER%1").arg(index + 1);
}

bool deleteUserClass(platform::db::Connection& own, const QString& classKey) {
  if (own.scalar(QStringLiteral("SELECT pict FROM matgost WHERE \"KEY\" = ?"), {classKey}).toString() != QLatin1String("us"))
    return false;
  platform::db::Transaction transaction(own);
  // Profiles refer to their class by KEYMATER, so they go before the class row; the commit comes
  // after both.
  own.execute(QStringLiteral("DELETE FROM main WHERE KEYMATER = ?"), {classKey});
  own.execute(QStringLiteral("DELETE FROM matgost WHERE \"KEY\" = ?"), {classKey});
  transaction.commit();
  return true;
}

}  // namespace tarsel
