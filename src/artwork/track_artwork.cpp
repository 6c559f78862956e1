#include "artwork/track_artwork.h"

#include "itdb/layout.h"

namespace halyard::artwork {

TrackLink LinkOf(const itdb::model::Record& track) {
  TrackLink link;
  link.dbid = track.U64(itdb::mhit::kDbId).value_or(0);
  link.hasArt = track.U8(itdb::mhit::kHasArtwork) == itdb::mhit::kValueHasArtwork;
  if (const auto id = track.U32(itdb::mhit::kImageId); id && *id != 0) link.imageId = *id;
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
  if (track.header.size() <= itdb::mhit::kHasArtwork) return false;
  track.SetU16(itdb::mhit::kArtworkCount, 1);
  track.SetU32(itdb::mhit::kArtworkSize, sourceSize);
  track.SetU8(itdb::mhit::kHasArtwork, itdb::mhit::kValueHasArtwork);
  track.SetU32(itdb::mhit::kImageId, imageId);
  return true;
}

bool UnlinkTrack(itdb::model::Record& track) {
  if (track.header.size() <= itdb::mhit::kHasArtwork) return false;
  track.SetU16(itdb::mhit::kArtworkCount, 0);
  track.SetU32(itdb::mhit::kArtworkSize, 0);
  track.SetU8(itdb::mhit::kHasArtwork, itdb::mhit::kValueNoArtwork);
  track.SetU32(itdb::mhit::kImageId, 0);
  return true;
}

}  // namespace halyard::artwork
