#include "itdb/listing_views.h"

#include <algorithm>

#include "itdb/byte_view.h"
#include "itdb/layout.h"
#include "itdb/playlists.h"
#include "itdb/record_walk.h"

namespace halyard::itdb {
namespace {

using model::Kind;

constexpr std::uint32_t kTextTypes[kTrackTextCount] = {
    mhod::kTypeTitle, mhod::kTypeArtist,   mhod::kTypeAlbumArtist, mhod::kTypeAlbum,
    mhod::kTypeGenre, mhod::kTypeComposer, mhod::kTypeLocation,
};

std::uint32_t DataSetTypeOf(const ByteView& header) {
  return header.U32LE(mhsd::kDataSetType).value_or(0);
}

std::uint32_t StringTypeOf(const ByteView& string) {
  return string.U32LE(mhod::kStringType).value_or(0);
}

// The walk's events that need nothing: a visitor below handles those it reads.
struct IgnoreRest {
  void Reserve(std::size_t) {}
  void StringsOutside() {}
  void Opaque(const ByteView&) {}
};

// Finds the data sets the listings read and counts the tracks of the first type-1 one.
class DataSetsVisitor : public IgnoreRest {
 public:
  explicit DataSetsVisitor(Bytes image) : image_(image) {}

  void Open(Kind kind, const ByteView& header) {
    if (kind == Kind::Track && inTracks_) ++sets_.trackCount;
    if (kind != Kind::DataSet) return;
    const std::uint32_t type = DataSetTypeOf(header);
    inTracks_ = !sets_.tracks && type == model::data_set::kTracks;
    if (inTracks_) sets_.tracks = RecordOf(header);
    if (type == model::data_set::kPlaylists && !playlists_) playlists_ = RecordOf(header);
    if (type == model::data_set::kPodcasts && !podcasts_) podcasts_ = RecordOf(header);
  }
  void String(const ByteView&) {}
  void Close(const ByteView&) {}

  [[nodiscard]] ListingDataSets Take() {
    sets_.playlists = playlists_ ? playlists_ : podcasts_;
    return sets_;
  }

 private:
  // The whole record that `header` starts: as long as its total length says, which the walk
  // found inside the image.
  [[nodiscard]] ByteView RecordOf(const ByteView& header) const {
    const auto length = header.U32LE(record::kTotalLength).value_or(0);
    return ByteView(image_).Sub(header.origin(), length).value_or(ByteView());
  }

  Bytes image_;
  ListingDataSets sets_;
  bool inTracks_ = false;
  std::optional<ByteView> playlists_;
  std::optional<ByteView> podcasts_;
};

// Hands each track of one data set to `visit` once its strings have been read.
class TrackVisitor : public IgnoreRest {
 public:
  explicit TrackVisitor(const std::function<bool(const TrackView&)>& visit) : visit_(visit) {}

  void Open(Kind kind, const ByteView& header) {
    if (kind != Kind::Track) return;
    track_ = TrackView{header.bytes()};
    inTrack_ = true;
  }
  void String(const ByteView& string) {
    if (!inTrack_) return;
    const std::uint32_t type = StringTypeOf(string);
    for (std::size_t i = 0; i < kTrackTextCount; ++i) {
      if (kTextTypes[i] == type) track_.texts[i] = string.bytes();
    }
  }
  // A track's children are its strings alone, so the first close after it opened is its own.
  void Close(const ByteView&) {
    if (!inTrack_) return;
    inTrack_ = false;
    if (going_) going_ = visit_(track_);
  }

 private:
  const std::function<bool(const TrackView&)>& visit_;
  TrackView track_;
  bool inTrack_ = false;
  bool going_ = true;
};

// Follows the playlists of one data set: `Playlist` (true to follow its items and strings),
// `Item` and `PlaylistString` are the derived visitor's.
template <typename Derived>
class PlaylistSetVisitor : public IgnoreRest {
 public:
  void Open(Kind kind, const ByteView& header) {
    if (kind == Kind::Playlist) {
      inPlaylist_ = Self().Playlist(header);
    } else if (kind == Kind::Item) {
      inItem_ = true;
      if (inPlaylist_) Self().Item(header);
    }
  }
  void String(const ByteView& string) {
    if (inPlaylist_ && !inItem_) Self().PlaylistString(string);
  }
  // Items hold strings alone; a playlist holds strings and items.
  void Close(const ByteView&) {
    if (inItem_) {
      inItem_ = false;
    } else {
      inPlaylist_ = false;
    }
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }

  bool inPlaylist_ = false;
  bool inItem_ = false;
};

class PlaylistsVisitor : public PlaylistSetVisitor<PlaylistsVisitor> {
 public:
  bool Playlist(const ByteView& header) {
    current_ = &playlists_.emplace_back(PlaylistView{header.bytes()});
    return true;
  }
  void Item(const ByteView&) { ++current_->itemCount; }
  void PlaylistString(const ByteView& string) {
    const std::uint32_t type = StringTypeOf(string);
    if (type == mhod::kTypeTitle) current_->title = string.bytes();
    if (type == mhod::kTypeSmartRules || type == mhod::kTypeSmartRuleList)
      current_->smartRules = true;
  }

  [[nodiscard]] std::vector<PlaylistView> Take() { return std::move(playlists_); }

 private:
  std::vector<PlaylistView> playlists_;
  PlaylistView* current_ = nullptr;
};

class MembersVisitor : public PlaylistSetVisitor<MembersVisitor> {
 public:
  MembersVisitor(std::uint64_t id, const std::function<void(std::uint32_t)>& visit)
      : id_(id), visit_(visit) {}

  bool Playlist(const ByteView& header) {
    if (found_) return false;
    // A header too short for the id is listed with id 0, and found by it.
    found_ = PlaylistIdOf(PlaylistView{header.bytes()}).value_or(0) == id_;
    return found_;
  }
  void Item(const ByteView& header) { visit_(header.U32LE(mhip::kTrackId).value_or(0)); }
  void PlaylistString(const ByteView&) {}

  [[nodiscard]] bool found() const { return found_; }

 private:
  std::uint64_t id_;
  const std::function<void(std::uint32_t)>& visit_;
  bool found_ = false;
};

}  // namespace

std::uint32_t StringTypeOf(TrackText text) {
  return kTextTypes[static_cast<std::size_t>(text)];
}

std::optional<ListingDataSets> FindListingDataSets(Bytes image) {
  DataSetsVisitor visitor(image);
  if (!model::WalkDatabase(image, visitor)) return std::nullopt;
  return visitor.Take();
}

void EachTrack(const ByteView& tracks, const std::function<bool(const TrackView&)>& visit) {
  TrackVisitor visitor(visit);
  (void)model::WalkDataSet(tracks, visitor);
}

std::vector<PlaylistView> Playlists(const ByteView& playlists) {
  PlaylistsVisitor visitor;
  if (!model::WalkDataSet(playlists, visitor)) return {};
  return visitor.Take();
}

bool EachMember(const ByteView& playlists, std::uint64_t playlistId,
                const std::function<void(std::uint32_t)>& visit) {
  MembersVisitor visitor(playlistId, visit);
  return model::WalkDataSet(playlists, visitor) && visitor.found();
}

}  // namespace halyard::itdb
