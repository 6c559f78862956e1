// Correcting a track on the model, against libgpod's reading of the result: on the builder's
// layouts, libgpod's own and the databases of real devices, the edited track reads back with its
// new details, every other track as before, and the indexes and album and artist references
// stay right; the album and artist items follow the texts.
#include "itdb/update_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/layout.h"
#include "support/db_builder.h"
#include "support/gpod_peer.h"
#include "support/library_check.h"
#include "support/test_data.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;
using test::ByteVector;

// Gathers the databases the first test edits, each under a name that labels its failures. The
// builder's three are there on every machine; libgpod's and the device databases join only where
// the library or the files are at hand, so a run may cover fewer layouts without failing.
std::vector<std::pair<std::string, ByteVector>> Layouts() {
  std::vector<std::pair<std::string, ByteVector>> layouts;
  for (const int sets : {2, 3, 4}) {
    test::DatabaseShape shape;
    shape.dataSetCount = sets;
    shape.tracks = test::SimpleTracks(4, 20);
    shape.masterIndexes = {test::MasterIndex::Sort, test::MasterIndex::Jump,
                           test::MasterIndex::SortOfOtherType};
    // The list names 21 twice and out of order, so an edit that dropped repeats or sorted the
    // entries would show when the playlists are compared.
    shape.playlists = {{u"Mix", {21, 23, 21}}};
    shape.albumItems = sets == 4 ? 2 : 0;
    layouts.emplace_back("builder-" + std::to_string(sets), test::BuildDatabase(shape).bytes);
  }
  if (test::Gpod::Available()) {
    auto written = test::GpodLibraryPeer::Write({
        {"Wonder", "Queen", "Hits", "Rock", 2, ":iPod_Control:Music:F00:AAAA.mp3"},
        {"Anthem", "Abba", "Gold", "Pop", 1, ":iPod_Control:Music:F01:AAAA.mp3"},
        {"Zero", "Queen", "Hits", "Rock", 1, ":iPod_Control:Music:F02:AAAA.mp3"},
    });
    if (written) layouts.emplace_back("libgpod", std::move(*written));
  }
  for (const auto& path : test::RealWorldFiles("databases")) {
    // The name is what follows the last slash. Without a slash rfind gives npos, and npos + 1
    // wraps to 0, so the whole path is kept.
    layouts.emplace_back(path.substr(path.rfind('/') + 1), test::FileBytes(path));
  }
  return layouts;
}

// A track whose record yields no id counts as 0.
std::uint32_t IdOf(const Record& track) {
  return track.U32(mhit::kUniqueId).value_or(0);
}

std::size_t StringsOfType(const Record& track, std::uint32_t type) {
  std::size_t count = 0;
  for (const Record& child : track.children) {
    // The kind is tested first, so StringType is asked only of string records. && binds tighter
    // than ?:, so both tests together choose between 1 and 0.
    count += child.kind == Kind::String && model::StringType(child) == type ? 1 : 0;
  }
  return count;
}

// Problems the independent check finds, but for those that were there before (compared without
// the place, which the edit may move).
std::vector<std::string> NewProblems(const ByteVector& before, const ByteVector& after) {
  // Expects problems worded as "place: text" and keeps the text: with the colon at 5, the cut
  // starts at 7, past the colon and the space.
  const auto withoutPlace = [](const std::string& problem) {
    return problem.substr(problem.find(':') + 2);
  };
  std::vector<std::string> old;
  for (const std::string& problem : test::CheckLibrary(before).problems) {
    old.push_back(withoutPlace(problem));
  }
  std::vector<std::string> added;
  for (const std::string& problem : test::CheckLibrary(after).problems) {
    // Recognised by the wording of CheckLibrary's messages. If these phrases change there, an
    // index fault that was already in the original would be filtered out as old.
    const bool index = problem.find("sort index") != std::string::npos ||
                       problem.find("jump table") != std::string::npos;
    // The indexes are rebuilt: they must be right whatever they were.
    if (index || std::find(old.begin(), old.end(), withoutPlace(problem)) == old.end()) {
      added.push_back(problem);
    }
  }
  return added;
}

TEST(UpdateTrack, OnEveryLayoutTheTrackReadsBackEditedAndTheRestAsBefore) {
  for (const auto& [name, bytes] : Layouts()) {
    SCOPED_TRACE(name);
    auto database = model::ParseDatabase(bytes);
    // A layout that does not parse or has no tracks offers nothing to edit and is passed over.
    if (!database || model::TrackList(*database) == nullptr ||
        model::TrackList(*database)->children.empty()) {
      continue;
    }
    const std::uint32_t id = IdOf(model::TrackList(*database)->children.front());
    TrackEdit edit;
    edit.title = u"Zebra Crossing";
    edit.artist = u"Aardvark Ensemble";
    edit.album = u"Brand New";
    // An empty text asks for the string to be removed, not stored empty: below, no genre string
    // may remain, and libgpod must read the genre as "".
    edit.genre = u"";
    edit.year = 2001;
    edit.trackNumber = 3;
    edit.trackCount = 9;
    // Deliberately between whole stars: at 20 a star, 99 holds four, so libgpod must read 4 x 20 =
    // 80.
    edit.rating = 99;
    ASSERT_EQ(UpdateTrack(*database, static_cast<std::int32_t>(id), edit), 0u);
    const auto after = model::Serialize(*database);
    ASSERT_TRUE(after);
    // Fetched anew after the edit, and taken to be still the first: editing must not reorder the
    // track list.
    const Record& edited = model::TrackList(*database)->children.front();
    EXPECT_EQ(StringsOfType(edited, mhod::kTypeGenre), 0u);
    // Exactly one, so the new title replaces the old string instead of joining it.
    EXPECT_EQ(StringsOfType(edited, mhod::kTypeTitle), 1u);
    // Compared with an empty list rather than tested for emptiness, so a failure prints the
    // problems themselves.
    EXPECT_EQ(NewProblems(bytes, *after), std::vector<std::string>{});

    if (!test::Gpod::Available()) continue;
    const auto libraryBefore = test::GpodLibraryPeer::Read(bytes);
    if (!libraryBefore) continue;  // a layout libgpod does not read at all
    const auto library = test::GpodLibraryPeer::Read(*after);
    const auto details = test::Gpod::Details(*after);
    ASSERT_TRUE(library && details) << "libgpod refused the edited database";
    ASSERT_EQ(library->tracks.size(), libraryBefore->tracks.size());
    for (std::size_t i = 0; i < library->tracks.size(); ++i) {
      // Starts from the track as it was and overwrites only the edited details, so a change to any
      // other compared field fails, in the edited track too. Matching by position also pins the
      // track order.
      test::GpodLibraryTrack expected = libraryBefore->tracks[i];
      if (expected.id == id) {
        expected.title = "Zebra Crossing";
        expected.artist = "Aardvark Ensemble";
        expected.album = "Brand New";
        expected.genre = "";
        expected.year = 2001;
        expected.trackNr = 3;
        expected.tracks = 9;
      }
      test::GpodLibraryTrack found = library->tracks[i];
      // libgpod makes up a database id for a track without one each time it reads.
      expected.dbid = found.dbid = 0;
      EXPECT_EQ(found, expected);
    }
    for (const auto& track : *details) {
      if (track.id == id) {
        EXPECT_EQ(track.rating, 80u) << "whole stars, rounded down";
      }
    }
    EXPECT_EQ(library->playlists, libraryBefore->playlists);
  }
}

TEST(UpdateTrack, TheAlbumAndArtistItemsFollowTheTexts) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod not built";
  auto written = test::GpodLibraryPeer::Write({
      {"One", "Queen", "Hits", "Rock", 1, ":iPod_Control:Music:F00:AAAA.mp3"},
      {"Two", "Queen", "Hits", "Rock", 2, ":iPod_Control:Music:F00:AAAB.mp3"},
  });
  ASSERT_TRUE(written);
  auto database = model::ParseDatabase(*written);
  ASSERT_TRUE(database);
  // Looks the list up on each call, so no pointer into the model is held across an edit that adds
  // or removes items.
  const auto albums = [&] { return model::FindList(*database, model::data_set::kAlbums); };
  const auto artists = [&] { return model::FindList(*database, model::data_set::kArtists); };
  ASSERT_TRUE(albums() && artists());
  const std::size_t albumCount = albums()->children.size();
  const std::size_t artistCount = artists()->children.size();
  // One field of every track, in track order: [0] is the first track, [1] the second, with 0 where
  // the field is missing.
  const auto ids = [&](std::size_t offset) {
    std::vector<std::uint32_t> found;
    for (const Record& track : model::TrackList(*database)->children) {
      found.push_back(track.U32(offset).value_or(0));
    }
    return found;
  };
  const std::uint32_t first = IdOf(model::TrackList(*database)->children[0]);
  const std::uint32_t second = IdOf(model::TrackList(*database)->children[1]);

  TrackEdit album;
  album.album = u"Solo";
  ASSERT_TRUE(UpdateTrack(*database, static_cast<std::int32_t>(first), album));
  // The second track still uses "Hits", so that item stays beside the new one.
  EXPECT_EQ(albums()->children.size(), albumCount + 1) << "a new album gets an item";
  EXPECT_NE(ids(mhit::kAlbumId)[0], ids(mhit::kAlbumId)[1]);
  // New items go to the end of their list.
  EXPECT_EQ(model::ChildText(albums()->children.back(), mhod::kTypeAlbumItemAlbum), u"Solo");
  // The other track follows in another case: the old album is left to no track and goes.
  album.album = u"SOLO";
  ASSERT_TRUE(UpdateTrack(*database, static_cast<std::int32_t>(second), album));
  // "SOLO" finds the "Solo" item, so none is added, and "Hits" loses its last track: one more than
  // at the start falls back by one.
  EXPECT_EQ(albums()->children.size(), albumCount);
  EXPECT_EQ(ids(mhit::kAlbumId)[0], ids(mhit::kAlbumId)[1]);

  TrackEdit artist;
  artist.artist = u"Abba";
  ASSERT_TRUE(UpdateTrack(*database, static_cast<std::int32_t>(first), artist));
  // "Queen" stays for the second track, so the count grows by one.
  EXPECT_EQ(artists()->children.size(), artistCount + 1);
  EXPECT_EQ(model::ChildText(artists()->children.back(), mhod::kTypeArtistItemName), u"Abba");
  // A change that names neither leaves the references alone.
  const auto albumIds = ids(mhit::kAlbumId);
  TrackEdit rating;
  rating.rating = 40;
  ASSERT_TRUE(UpdateTrack(*database, static_cast<std::int32_t>(first), rating));
  EXPECT_EQ(ids(mhit::kAlbumId), albumIds);

  const auto bytes = model::Serialize(*database);
  ASSERT_TRUE(bytes);
  // No allowance for earlier problems here, unlike NewProblems: after four edits in a row the
  // database must be wholly consistent.
  const test::LibraryCheck check = test::CheckLibrary(*bytes);
  EXPECT_TRUE(check.Consistent()) << check.Report();
}

TEST(UpdateTrack, NoSuchTrackChangesNothing) {
  test::DatabaseShape shape;
  shape.dataSetCount = 4;
  shape.tracks = test::SimpleTracks(3, 5);
  shape.masterIndexes = {test::MasterIndex::Sort};
  const ByteVector bytes = test::BuildDatabase(shape).bytes;
  auto database = model::ParseDatabase(bytes);
  ASSERT_TRUE(database);
  TrackEdit edit;
  edit.title = u"Other";
  EXPECT_FALSE(UpdateTrack(*database, 99, edit));
  // Byte for byte, so this also needs parsing and serialising to reproduce the builder's database
  // exactly. A failed serialisation compares unequal and fails as well.
  EXPECT_EQ(model::Serialize(*database), bytes);
}

}  // namespace
}  // namespace halyard::itdb
