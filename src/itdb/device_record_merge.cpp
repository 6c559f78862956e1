#include "itdb/device_record_merge.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "itdb/layout.h"
#include "itdb/new_playlist.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;

constexpr std::u16string_view kOnTheGoName = u"On-The-Go ";
constexpr std::uint32_t kHighestRating = 100;
constexpr int kPlaylistIdTries = 64;

std::uint32_t AddSaturating(std::uint32_t a, std::uint32_t b) {
  return b > std::numeric_limits<std::uint32_t>::max() - a
             ? std::numeric_limits<std::uint32_t>::max()
             : a + b;
}

void Merge(Record& track, const PlayCountEntry& entry) {
  // Every store below is refused past the track's header: such a track's era had no field.
  if (const auto plays = track.U32(mhit::kPlayCount)) {
    track.SetU32(mhit::kPlayCount, AddSaturating(*plays, entry.plays));
  }
  if (entry.lastPlayed != 0) track.SetU32(mhit::kLastPlayed, entry.lastPlayed);
  if (entry.bookmarkMs != 0) track.SetU32(mhit::kBookmarkMs, entry.bookmarkMs);
  if (const auto skips = track.U32(mhit::kSkipCount)) {
    track.SetU32(mhit::kSkipCount, AddSaturating(*skips, entry.skips));
  }
  if (entry.lastSkipped != 0) track.SetU32(mhit::kLastSkipped, entry.lastSkipped);
  const auto rating = track.U8(mhit::kRating);
  if (entry.rating && *entry.rating <= kHighestRating && rating && *rating != *entry.rating) {
    track.SetU8(mhit::kAppRating, *rating);
    track.SetU8(mhit::kRating, static_cast<std::uint8_t>(*entry.rating));
  }
  if (entry.plays > 0) track.SetU8(mhit::kPlayedMark, 1);
}

// The playlist lists of the playlist data sets, in file order.
std::vector<Record*> PlaylistLists(model::Database& database) {
  std::vector<Record*> lists;
  for (Record& dataSet : database.root.children) {
    const std::uint32_t type = model::DataSetType(dataSet);
    if (type != model::data_set::kPlaylists && type != model::data_set::kPodcasts) continue;
    Record* list = model::ListOf(dataSet);
    if (list != nullptr && list->tag() == mhlp::kTag) lists.push_back(list);
  }
  return lists;
}

// n of a name "On-The-Go n" (n decimal); 0 for any other name.
std::uint64_t OnTheGoNumber(std::u16string_view name) {
  if (name.size() <= kOnTheGoName.size() || name.substr(0, kOnTheGoName.size()) != kOnTheGoName) {
    return 0;
  }
  std::uint64_t number = 0;
  for (const char16_t unit : name.substr(kOnTheGoName.size())) {
    if (unit < u'0' || unit > u'9') return 0;
    number = number * 10 + static_cast<std::uint64_t>(unit - u'0');
    // A longer run of digits than any count of lists is taken as the largest.
    if (number > std::numeric_limits<std::uint32_t>::max()) {
      return std::numeric_limits<std::uint32_t>::max();
    }
  }
  return number;
}

std::u16string NameOf(std::uint64_t number) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + number % 10));
    number /= 10;
  } while (number != 0);
  return std::u16string(kOnTheGoName) + digits;
}

std::uint64_t NewPlaylistId(std::set<std::uint64_t>& taken, const RandomSource& random) {
  for (int i = 0; i < kPlaylistIdTries; ++i) {
    const std::uint64_t id = random();
    if (id != 0 && taken.insert(id).second) return id;
  }
  // A source that keeps repeating: one above the largest id still names no other playlist.
  const std::uint64_t id = taken.empty() ? 1 : *taken.rbegin() + 1;
  taken.insert(id);
  return id;
}

}  // namespace

bool MergePlayCounts(model::Database& database, std::span<const PlayCountEntry> entries) {
  Record* tracks = model::TrackList(database);
  if (tracks == nullptr || tracks->children.size() != entries.size()) return false;
  for (std::size_t i = 0; i < entries.size(); ++i) Merge(tracks->children[i], entries[i]);
  return true;
}

bool AddOnTheGoPlaylists(model::Database& database,
                         std::span<const std::vector<std::uint32_t>> lists,
                         const RandomSource& random, std::uint32_t created) {
  const Record* tracks = model::TrackList(database);
  const std::vector<Record*> playlistLists = PlaylistLists(database);
  if (tracks == nullptr || playlistLists.empty()) return false;

  std::uint64_t highest = 0;
  std::set<std::uint64_t> ids;
  for (const Record* list : playlistLists) {
    for (const Record& playlist : list->children) {
      if (playlist.kind != Kind::Playlist) continue;
      highest = std::max(highest, OnTheGoNumber(model::ChildText(playlist, mhod::kTypeTitle)));
      if (const auto id = playlist.U64(mhyp::kPlaylistId)) ids.insert(*id);
    }
  }

  for (const std::vector<std::uint32_t>& positions : lists) {
    std::vector<std::uint32_t> trackIds;
    for (const std::uint32_t position : positions) {
      if (position >= tracks->children.size()) continue;
      trackIds.push_back(tracks->children[position].U32(mhit::kUniqueId).value_or(0));
    }
    if (trackIds.empty()) continue;
    const std::u16string name = NameOf(++highest);
    const std::uint64_t id = NewPlaylistId(ids, random);
    for (Record* list : playlistLists) {
      list->children.push_back(MakeNormalPlaylist(*list, id, name, trackIds, created));
    }
  }
  return true;
}

}  // namespace halyard::itdb
