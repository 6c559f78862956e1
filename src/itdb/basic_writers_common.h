// What the basic add and delete share once they have changed the model.
#pragma once

#include <utility>

#include "itdb/basic_layout.h"
#include "itdb/database_model.h"
#include "itdb/layout.h"

namespace halyard::itdb::basic {

// Makes the second playlist data set a copy of the first as it now stands, with type 2, and
// drops whatever the database held after it.
inline void RemakePlaylistCopy(model::Database& database, const Layout& layout) {
  if (!layout.playlistCopy) return;
  model::Record copy = database.root.children[layout.playlists];
  copy.SetU32(mhsd::kDataSetType, static_cast<std::uint32_t>(mhsd::kPlaylistCopyType));
  database.root.children[*layout.playlistCopy] = std::move(copy);
  database.root.tail.clear();
}

}  // namespace halyard::itdb::basic
