// The metadata writer on the model, against libgpod's reading of the result: on every layout the
// project has (its builder's, libgpod's own with playlists, podcasts and a smart playlist, and
// the databases of real devices), an added track shows with its metadata in every master
// playlist, nothing else libgpod reads changes, and every record the change does not concern
// keeps its bytes; a deletion gives back what libgpod read before.
#include "itdb/extended_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/layout.h"
#include "itdb/real_indexes.h"
#include "support/db_builder.h"
#include "support/db_checker.h"
#include "support/gpod_peer.h"
#include "support/library_check.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;
using test::ByteVector;

struct Layout {
  std::string name;
  ByteVector bytes;
  bool real = false;  // a database from a real device or another program
};

std::vector<Layout> Layouts() {
  std::vector<Layout> layouts;
  for (const int sets : {2, 3, 4}) {
    test::DatabaseShape shape;
    shape.dataSetCount = sets;
    shape.tracks = test::SimpleTracks(4, 20);
    shape.masterIndexes = {test::MasterIndex::Sort, test::MasterIndex::Jump};
    shape.playlists = {{u"Mix", {21, 23, 21}}, {u"Empty", {}}};
    shape.albumItems = sets == 4 ? 2 : 0;
    layouts.push_back({"builder-" + std::to_string(sets), test::BuildDatabase(shape).bytes});
  }
  if (test::Gpod::Available()) {
    auto written = test::GpodLibraryPeer::Write({
        {"Wonder", "Queen", "Hits", "Rock", 2, ":iPod_Control:Music:F00:AAAA.mp3"},
        {"Anthem", "Abba", "Gold", "Pop", 1, ":iPod_Control:Music:F01:AAAA.mp3"},
        {"Zero", "Queen", "Hits", "Rock", 1, ":iPod_Control:Music:F02:AAAA.mp3"},
        {"Episode", "Host", "Show", "Podcast", 1, ":iPod_Control:Music:F03:AAAA.mp3"},
    });
    if (written) layouts.push_back({"libgpod", std::move(*written)});
  }
  for (const auto& path : test::RealWorldFiles("databases")) {
    layouts.push_back({path.substr(path.rfind('/') + 1), test::FileBytes(path), true});
  }
  return layouts;
}

NewTrack SampleTrack() {
  NewTrack track;
  track.title = u"Nouvelle Vague";
  track.location = u":iPod_Control:Music:F07:ABCD.mp3";
  track.album = u"Écume";
  track.artist = u"Mer Calme";
  track.albumArtist = u"Mer Calme";
  track.genre = u"Ambient";
  track.composer = u"Anonyme";
  track.fileTypeDescription = u"MPEG audio file";
  track.fileType = 0x4D503320u;
  track.fileSize = 123456;
  track.durationMs = 201000;
  track.bitRate = 192;
  track.sampleRate = 44100;
  track.mediaKind = 1;
  track.year = 2024;
  track.trackNumber = 3;
  track.trackCount = 9;
  track.discNumber = 1;
  track.discCount = 2;
  track.addedTime = 0xE0000000u;
  return track;
}

RandomSource Counting(std::uint64_t start) {
  return [next = start]() mutable { return next++; };
}

// The records of every data set of `database`, in order, by what they are for a comparison:
// tracks by id, playlists by their place.
bool SameRecord(const Record& a, const Record& b) {
  if (a.kind != b.kind || a.header != b.header || a.tail != b.tail) return false;
  if (a.children.size() != b.children.size()) return false;
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!SameRecord(a.children[i], b.children[i])) return false;
  }
  return true;
}

// Headers equal but for the total length, which follows the tree.
bool SameHeader(const Record& a, const Record& b) {
  Record x = a;
  Record y = b;
  x.SetU32(8, 0);
  y.SetU32(8, 0);
  return x.header == y.header;
}

std::uint32_t IdOf(const Record& track) {
  return track.U32(mhit::kUniqueId).value_or(0);
}

// Every track of `before` keeps its bytes in `after`; every playlist that is not a master
// playlist keeps its bytes except for items naming `dropped`; data sets without tracks,
// playlists, albums or artists keep theirs.
void ExpectUntouched(const model::Database& before, const model::Database& after,
                     std::optional<std::uint32_t> dropped) {
  std::map<std::uint32_t, const Record*> tracksAfter;
  for (const Record& track : model::TrackList(after)->children) tracksAfter[IdOf(track)] = &track;
  for (const Record& track : model::TrackList(before)->children) {
    if (dropped && IdOf(track) == *dropped) continue;
    ASSERT_TRUE(tracksAfter.count(IdOf(track))) << IdOf(track);
    EXPECT_TRUE(SameRecord(track, *tracksAfter[IdOf(track)])) << "track " << IdOf(track);
  }
  ASSERT_EQ(before.root.children.size(), after.root.children.size());
  EXPECT_EQ(before.root.header.size(), after.root.header.size());
  for (std::size_t s = 0; s < before.root.children.size(); ++s) {
    const Record& a = before.root.children[s];
    const Record& b = after.root.children[s];
    const Record* listA = model::ListOf(a);
    const Record* listB = model::ListOf(b);
    EXPECT_TRUE(SameHeader(a, b)) << "data set " << s;
    ASSERT_EQ(listA == nullptr, listB == nullptr);
    if (listA != nullptr && listA->tag() == FourCc("mhlp", ByteOrder::LittleEndian)) {
      EXPECT_TRUE(SameHeader(*listA, *listB));
    }
    if (listA == nullptr || listA->tag() != FourCc("mhlp", ByteOrder::LittleEndian)) {
      const std::uint32_t tag = listA == nullptr ? 0 : listA->tag();
      if (tag != FourCc("mhlt", ByteOrder::LittleEndian) &&
          tag != FourCc("mhla", ByteOrder::LittleEndian) &&
          tag != FourCc("mhli", ByteOrder::LittleEndian)) {
        EXPECT_TRUE(SameRecord(a, b)) << "data set " << s;
      }
      continue;
    }
    ASSERT_EQ(listA->children.size(), listB->children.size());
    for (std::size_t p = 0; p < listA->children.size(); ++p) {
      const Record& playlist = listA->children[p];
      if (model::IsMaster(playlist)) continue;
      Record expected = playlist;
      if (dropped) {
        std::erase_if(expected.children, [&](const Record& child) {
          return child.kind == Kind::Item && child.U32(mhip::kTrackId) == *dropped;
        });
      }
      EXPECT_TRUE(SameRecord(expected, listB->children[p])) << "data set " << s << " list " << p;
    }
  }
}

model::Database Model(const ByteVector& bytes) {
  auto database = model::ParseDatabase(bytes);
  EXPECT_TRUE(database.has_value());
  return database ? std::move(*database) : model::Database{};
}

ByteVector Bytes(const model::Database& database) {
  auto bytes = model::Serialize(database);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::move(*bytes) : ByteVector{};
}

// libgpod's view with `added` taken out of every playlist and the track list. libgpod makes up
// a database id for a track that has none (0 or a header too short to hold it) each time it
// reads one: those are left out of the comparison.
test::GpodLibrary Without(test::GpodLibrary library, std::optional<std::uint32_t> added) {
  std::erase_if(library.tracks, [&](const auto& track) { return track.id == added; });
  for (auto& track : library.tracks) track.dbid = 0;
  for (auto& playlist : library.playlists) std::erase(playlist.members, added);
  return library;
}

// The independent check finds `after` as consistent as `before`, and its sort indexes and jump
// tables, which every rewrite rebuilds, right whatever they were. (Some real databases hold
// records past their data set count; others were indexed in an order of their own.)
void ExpectConsistentAsBefore(const ByteVector& before, const ByteVector& after) {
  const auto problems = [](const ByteVector& image, bool indexes) {
    std::set<std::string> found;
    for (const std::string& problem : test::CheckLibrary(image).problems) {
      const bool index = problem.find("sort index") != std::string::npos ||
                         problem.find("jump table") != std::string::npos;
      if (index == indexes) found.insert(problem.substr(problem.find(':') + 2));
    }
    return found;
  };
  EXPECT_EQ(problems(after, false), problems(before, false));
  EXPECT_EQ(problems(after, true), std::set<std::string>{});
}

bool IndexesInOrder(const ByteVector& image) {
  const auto problems = test::CheckLibrary(image).problems;
  return std::none_of(problems.begin(), problems.end(), [](const std::string& problem) {
    return problem.find("sort index") != std::string::npos ||
           problem.find("jump table") != std::string::npos;
  });
}

TEST(ExtendedWriter, AddThenDeleteOnEveryLayout) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    const model::Database original = Model(layout.bytes);
    if (model::TrackList(original) == nullptr) continue;

    model::Database database = original;
    std::uint32_t largest = 0;
    for (const Record& track : model::TrackList(database)->children) {
      largest = std::max(largest, IdOf(track));
    }
    const auto added = AddTrack(database, SampleTrack(), Counting(0x1234));
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->trackId, static_cast<std::int32_t>(largest + 1));
    const ByteVector afterAdd = Bytes(database);
    ExpectUntouched(original, Model(afterAdd), std::nullopt);
    ExpectConsistentAsBefore(layout.bytes, afterAdd);

    const std::size_t headerLength = model::TrackList(database)->children.back().header.size();
    const auto& tracks = model::TrackList(original)->children;
    EXPECT_EQ(headerLength, tracks.empty() ? mhit::HeaderLengthForVersion(
                                                 original.root.U32(mhbd::kVersion).value_or(0))
                                           : tracks.front().header.size());

    const auto id = static_cast<std::uint32_t>(added->trackId);
    auto gone = DeleteTrack(database, added->trackId);
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->location, u":iPod_Control:Music:F07:ABCD.mp3");
    const ByteVector afterDelete = Bytes(database);
    ExpectUntouched(Model(afterAdd), Model(afterDelete), id);
    ExpectConsistentAsBefore(layout.bytes, afterDelete);
    // Where the database's own indexes already follow the device's order (every real one the
    // desktop software indexed), adding and deleting a track gives back the very same file.
    if (layout.real ? !test::IndexedByAnotherProgram(layout.name) : IndexesInOrder(layout.bytes)) {
      EXPECT_TRUE(afterDelete == layout.bytes) << "the file changed";
    }

    if (!test::Gpod::Available()) continue;
    const auto before = test::GpodLibraryPeer::Read(layout.bytes);
    const auto withTrack = test::GpodLibraryPeer::Read(afterAdd);
    const auto withoutTrack = test::GpodLibraryPeer::Read(afterDelete);
    ASSERT_TRUE(before && withTrack && withoutTrack);
    // libgpod reads every old track and playlist as before, and the new track with its
    // metadata in every master playlist.
    EXPECT_EQ(Without(*withTrack, id).tracks, Without(*before, std::nullopt).tracks);
    EXPECT_EQ(Without(*withTrack, id).playlists, before->playlists);
    const auto* track = withTrack->Track(id);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->title, "Nouvelle Vague");
    EXPECT_EQ(track->artist, "Mer Calme");
    EXPECT_EQ(track->album, "Écume");
    EXPECT_EQ(track->albumArtist, "Mer Calme");
    EXPECT_EQ(track->genre, "Ambient");
    EXPECT_EQ(track->composer, "Anonyme");
    EXPECT_EQ(track->ipodPath, ":iPod_Control:Music:F07:ABCD.mp3");
    EXPECT_EQ(track->dbid, added->databaseId);
    EXPECT_EQ(
        std::tie(track->size, track->length, track->trackNr, track->tracks, track->cdNr, track->cds,
                 track->year, track->bitrate, track->samplerate, track->mediatype),
        std::make_tuple(123456u, 201000, 3, 9, 1, 2, 2024, 192, 44100u,
                        // Headers of the first eras end before the media kind.
                        headerLength > mhit::kMediaType ? 1u : 0u));
    for (const auto& playlist : withTrack->playlists) {
      const bool member = std::count(playlist.members.begin(), playlist.members.end(), id) == 1;
      EXPECT_EQ(member, playlist.master) << playlist.name;
    }
    EXPECT_EQ(Without(*withoutTrack, std::nullopt).tracks, Without(*before, std::nullopt).tracks);
    EXPECT_EQ(withoutTrack->playlists, before->playlists);
  }
}

// The positions of the sort index of `sortType` in the first master playlist, as track ids.
std::vector<std::uint32_t> IndexOrder(const model::Database& database, std::uint32_t sortType) {
  std::vector<std::uint32_t> ids;
  const auto& tracks = model::TrackList(database)->children;
  for (const Record& dataSet : database.root.children) {
    const Record* list = model::ListOf(dataSet);
    if (list == nullptr || list->tag() != FourCc("mhlp", ByteOrder::LittleEndian)) continue;
    for (const Record& playlist : list->children) {
      if (!model::IsMaster(playlist)) continue;
      for (const Record& string : model::PlaylistStrings(playlist)) {
        if (model::StringType(string) != mhod::kTypeSortIndex ||
            string.U32(mhod::kSortType) != sortType) {
          continue;
        }
        const std::uint32_t count = string.U32(mhod::kEntryCount).value_or(0);
        for (std::uint32_t i = 0; i < count; ++i) {
          const auto position = string.U32(mhod::kSortEntries + 4 * i);
          if (!position || *position >= tracks.size()) return {};
          ids.push_back(IdOf(tracks[*position]));
        }
        return ids;
      }
    }
  }
  return ids;
}

TEST(ExtendedWriter, IndexesInTheOrderLibgpodWrites) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod not built";
  // Texts in one case pattern, so that libgpod's collation and the device's case-insensitive
  // order agree.
  auto written = test::GpodLibraryPeer::Write({
      {"Wonder", "Queen", "Hits", "Rock", 2, ":iPod_Control:Music:F00:AAAA.mp3"},
      {"Anthem", "Abba", "Gold", "Pop", 1, ":iPod_Control:Music:F01:AAAA.mp3"},
      {"Zero", "Queen", "Hits", "Rock", 1, ":iPod_Control:Music:F02:AAAA.mp3"},
      {"Morning", "Abba", "Arrival", "Pop", 4, ":iPod_Control:Music:F03:AAAA.mp3"},
      {"Episode", "Host", "Show", "Podcast", 1, ":iPod_Control:Music:F04:AAAA.mp3"},
  });
  ASSERT_TRUE(written);
  model::Database database = Model(*written);
  NewTrack track = SampleTrack();
  track.album = u"Hits";
  track.artist = u"Queen";
  track.albumArtist = u"";
  track.genre = u"Rock";
  track.composer = u"";
  track.trackNumber = 1;
  track.discNumber = 0;
  ASSERT_TRUE(AddTrack(database, track, Counting(7)));
  const ByteVector ours = Bytes(database);
  const auto theirs = test::GpodLibraryPeer::Rewrite(ours);
  ASSERT_TRUE(theirs);
  const model::Database rewritten = Model(*theirs);
  // libgpod renumbers the tracks when it writes: compare by title.
  const auto titles = [](const model::Database& db, const std::vector<std::uint32_t>& ids) {
    std::vector<std::u16string> out;
    for (const std::uint32_t id : ids) {
      for (const Record& t : model::TrackList(db)->children) {
        if (IdOf(t) == id) out.push_back(model::ChildText(t, mhod::kTypeTitle));
      }
    }
    return out;
  };
  for (const std::uint32_t sortType : {sort_type::kTitle, sort_type::kAlbum, sort_type::kArtist,
                                       sort_type::kGenre, sort_type::kComposer}) {
    const auto mine = titles(database, IndexOrder(database, sortType));
    EXPECT_EQ(mine.size(), 6u) << sortType;
    EXPECT_EQ(mine, titles(rewritten, IndexOrder(rewritten, sortType))) << sortType;
  }
  const test::LibraryCheck check = test::CheckLibrary(ours);
  EXPECT_TRUE(check.Consistent()) << check.Report();
}

TEST(ExtendedWriter, IdentifiersAlbumsAndArtists) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod not built";
  auto written = test::GpodLibraryPeer::Write({
      {"One", "Queen", "Hits", "Rock", 1, ":iPod_Control:Music:F00:AAAA.mp3"},
      {"Two", "Queen", "Hits", "Rock", 2, ":iPod_Control:Music:F00:AAAB.mp3"},
  });
  ASSERT_TRUE(written);
  model::Database database = Model(*written);
  const auto albums = [&] { return model::FindList(database, model::data_set::kAlbums); };
  const auto artists = [&] { return model::FindList(database, model::data_set::kArtists); };
  ASSERT_TRUE(albums() && artists());
  const std::size_t albumCount = albums()->children.size();
  const std::size_t artistCount = artists()->children.size();
  const std::uint64_t takenDbId =
      model::TrackList(database)->children.front().U64(mhit::kDbId).value_or(0);

  // The same album and artist in another case: no new items, the track refers to the old ones.
  NewTrack same = SampleTrack();
  same.album = u"HITS";
  same.artist = u"queen";
  same.albumArtist = u"";
  std::uint64_t draws[] = {takenDbId, 0, 99};
  std::size_t draw = 0;
  const auto first = AddTrack(database, same, [&] { return draws[draw++]; });
  ASSERT_TRUE(first);
  EXPECT_EQ(first->databaseId, 99u) << "taken and zero ids are drawn again";
  EXPECT_EQ(albums()->children.size(), albumCount);
  EXPECT_EQ(artists()->children.size(), artistCount);
  const Record& firstRecord = model::TrackList(database)->children.back();
  const Record& neighbour = model::TrackList(database)->children.front();
  EXPECT_EQ(firstRecord.U32(mhit::kAlbumId), neighbour.U32(mhit::kAlbumId));
  EXPECT_EQ(firstRecord.U32(mhit::kArtistId), neighbour.U32(mhit::kArtistId));

  // A new album and artist: one new item each, dropped again with the track.
  const auto second = AddTrack(database, SampleTrack(), Counting(500));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->trackId, first->trackId + 1);
  EXPECT_EQ(albums()->children.size(), albumCount + 1);
  EXPECT_EQ(artists()->children.size(), artistCount + 1);
  EXPECT_EQ(model::ChildText(albums()->children.back(), mhod::kTypeAlbumItemAlbum), u"Écume");
  EXPECT_EQ(model::ChildText(artists()->children.back(), mhod::kTypeArtistItemName), u"Mer Calme");
  ASSERT_TRUE(DeleteTrack(database, second->trackId));
  EXPECT_EQ(albums()->children.size(), albumCount);
  EXPECT_EQ(artists()->children.size(), artistCount);
  // Deleting a track whose album others still use keeps the album.
  ASSERT_TRUE(DeleteTrack(database, first->trackId));
  EXPECT_EQ(albums()->children.size(), albumCount);
  const ByteVector bytes = Bytes(database);
  const auto library = test::GpodLibraryPeer::Read(bytes);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->tracks.size(), 2u);
}

TEST(ExtendedWriter, DeleteFindsTheTrackEverywhereOrNothing) {
  test::DatabaseShape shape;
  shape.dataSetCount = 3;
  shape.tracks = test::SimpleTracks(3, 10);
  shape.masterIndexes = {test::MasterIndex::Sort};
  shape.playlists = {{u"Twice", {10, 11, 10}}};
  const ByteVector bytes = test::BuildDatabase(shape).bytes;
  model::Database database = Model(bytes);

  EXPECT_FALSE(DeleteTrack(database, 99));
  EXPECT_EQ(Bytes(database), bytes);

  const auto removed = DeleteTrack(database, 10);
  ASSERT_TRUE(removed);
  const test::DatabaseCheck check = test::CheckDatabase(Bytes(database));
  EXPECT_TRUE(check.Consistent()) << check.Report();
  EXPECT_EQ(check.TrackIds(), (std::vector<std::int32_t>{11, 12}));
  ASSERT_EQ(check.playlists.size(), 2u);
  EXPECT_EQ(check.playlists[0].items, (std::vector<std::int32_t>{11, 12}));
  EXPECT_EQ(check.playlists[1].items, (std::vector<std::int32_t>{11}));
}

}  // namespace
}  // namespace halyard::itdb
