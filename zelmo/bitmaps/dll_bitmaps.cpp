// Lists and reads bitmap resources through the bounds-checked PE reader; nothing of the file is run.
#include "zelmo/bitmaps/dll_bitmaps.h"

#include "zelmo/bitmaps/bitmap_file.h"

#include "platform/pe/pe_file.h"

namespace zelmo::bitmaps {

QStringList listDllBitmaps(const QString& file, QString* error) {
  std::string why;
  const std::optional<platform::pe::PeFile> library = platform::pe::PeFile::load(file.toStdString(), &why);
  if (!library) {
    if (error) *error = QString::fromStdString(why);
    return {};
  }
  QStringList names;
  // A resource is identified either by a 16-bit number or by a UTF-16 name. Both become text here,
  // and readDllBitmap turns that text back into an identifier.
  for (const platform::pe::ResourceId& id : library->resourceNames(platform::pe::kBitmapType)) {
    if (const auto* number = std::get_if<uint16_t>(&id))
      names.append(QString::number(*number));
    else
      names.append(QString::fromStdU16String(std::get<std::u16string>(id)));
  }
  return names;
}

QImage readDllBitmap(const QString& file, const QString& resource, QString* error) {
  std::string why;
  const std::optional<platform::pe::PeFile> library = platform::pe::PeFile::load(file.toStdString(), &why);
  if (!library) {
    if (error) *error = QString::fromStdString(why);
    return {};
  }
  bool number = false;
  const uint id = resource.toUInt(&number);
  // Text that is a number up to 65535 is looked up as a numeric id, so "101" becomes 101; "70000"
  // does not fit 16 bits and is looked up as a name, like any other text.
  const platform::pe::ResourceId name = number && id <= 0xFFFF ? platform::pe::ResourceId(static_cast<uint16_t>(id))
                                                               : platform::pe::ResourceId(resource.toStdU16String());
  const std::optional<std::vector<uint8_t>> bmp = library->bitmapFile(name);
  // This reason stands when the library gives no bytes for the resource; otherwise
  // decodeBitmapFile replaces it with its own, which is empty on success.
  QString fault = QStringLiteral("it is no bitmap resource of the file");
  const QImage picture =
      bmp ? decodeBitmapFile(
                QByteArray(reinterpret_cast<const char*>(bmp->data()), static_cast<qsizetype>(bmp->size())), &fault)
          : QImage();
  if (picture.isNull() && error) *error = QStringLiteral("%1: bitmap %2: %3.").arg(file, resource, fault);
  return picture;
}

}  // namespace zelmo::bitmaps
