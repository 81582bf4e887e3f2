// Lists bitmap resources through the bounds-checked PE reader; nothing of the file is run.
#include "zelmo/bitmaps/dll_bitmaps.h"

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
  for (const platform::pe::ResourceId& id : library->resourceNames(platform::pe::kBitmapType)) {
    if (const auto* number = std::get_if<uint16_t>(&id))
      names.append(QString::number(*number));
    else
      names.append(QString::fromStdU16String(std::get<std::u16string>(id)));
  }
  return names;
}

}  // namespace zelmo::bitmaps
