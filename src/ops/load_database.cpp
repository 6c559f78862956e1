#include "ops/load_database.h"

#include "log/log.h"
#include "platform/file.h"

namespace halyard::ops {

itdb::Buffer LoadDatabase(const char16_t* path) {
  File file;
  if (!file.Open(path)) return itdb::Buffer();
  const std::uint32_t size = file.Size();
  // The size query's failure value; a database of 4 GiB is outside what the device holds.
  if (size == 0xFFFFFFFFu) return itdb::Buffer();
  itdb::Buffer image = itdb::Buffer::Allocate(size);
  if (image.empty()) return image;
  image.Shrink(file.Read(image.data(), size));
  return image;
}

void LogDatabaseNotRead(const char16_t* databasePath) {
  log::Format(u"Write to iPod error: read DB file failed: %s\r", databasePath);
}

}  // namespace halyard::ops
