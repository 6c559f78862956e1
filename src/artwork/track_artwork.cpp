#include "artwork/track_artwork.h"

#include "itdb/layout.h"

namespace halyard::artwork {

TrackLink LinkOf(const itdb::model::Record& track) {
  TrackLink link;
  link.dbid = track.U64(itdb::mhit::kDbId).value_or(0);
  link.hasArt = track.U8(mhit_art::kHasArtwork) == mhit_art::kValueYes;
  if (const auto id = track.U32(mhit_art::kImageId); id && *id != 0) link.imageId = *id;
  return link;
}

std::vector<TrackLink> LinksOf(const itdb::model::Database& database) {
  std::vector<TrackLink> links;
  const itdb::model::Record* tracks = itdb::model::TrackList(database);
  if (tracks == nullptr) return links;
  links.reserve(tracks->children.size());
  for (const auto& track : tracks->children) links.push_back(LinkOf(track));
  return links;
}

bool LinkTrack(itdb::model::Record& track, std::uint32_t imageId, std::uint32_t sourceSize) {
  if (track.header.size() <= mhit_art::kHasArtwork) return false;
  track.SetU16(mhit_art::kArtworkCount, 1);
  track.SetU32(mhit_art::kArtworkSize, sourceSize);
  track.SetU8(mhit_art::kHasArtwork, mhit_art::kValueYes);
  track.SetU32(mhit_art::kImageId, imageId);
  return true;
}

bool UnlinkTrack(itdb::model::Record& track) {
  if (track.header.size() <= mhit_art::kHasArtwork) return false;
  track.SetU16(mhit_art::kArtworkCount, 0);
  track.SetU32(mhit_art::kArtworkSize, 0);
  track.SetU8(mhit_art::kHasArtwork, mhit_art::kValueNo);
  track.SetU32(mhit_art::kImageId, 0);
  return true;
}

}  // namespace halyard::artwork
