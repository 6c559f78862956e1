#include "track_json.h"

#include <cstdint>

#include "command.h"
#include "json_text.h"

namespace halyard::tool {
namespace {

// "MP3" from the code whose most significant byte is the first letter: the spaces that pad it
// to four dropped, '?' for a byte that is not printable text.
std::string FourCc(uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto letter = static_cast<unsigned char>(code >> shift);
    text += letter >= 0x20 && letter < 0x7F ? static_cast<char>(letter) : '?';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Text(const QoChar* text) {
  return JsonString(FromQo(text));
}

}  // namespace

// The database id is a string: it passes 2^53, beyond which a JSON reader's doubles lose digits.
// The record keeps the bit rate in kbit/s; it is shown in bit/s, as every bit rate of the host.
std::string TrackJson(const TrackDetails& t) {
  using std::to_string;
  return "{\"trackId\": " + to_string(t.trackId) + ", \"databaseId\": \"" +
         to_string(static_cast<std::uint64_t>(t.databaseId)) +
         "\", \"fileSize\": " + to_string(static_cast<unsigned>(t.fileSize)) +
         ", \"durationMs\": " + to_string(t.durationMs) +
         ", \"bitsPerSecond\": " + to_string(std::uint64_t{t.bitRate} * 1000) +
         ", \"sampleRate\": " + to_string(t.sampleRate) +
         ", \"mediaKind\": " + to_string(t.mediaKind) +
         ", \"fileType\": " + JsonString(FourCc(t.fileType)) + ", \"year\": " + to_string(t.year) +
         ", \"trackNumber\": " + to_string(t.trackNumber) +
         ", \"trackCount\": " + to_string(t.trackCount) +
         ", \"discNumber\": " + to_string(t.discNumber) +
         ", \"discCount\": " + to_string(t.discCount) +
         ", \"playCount\": " + to_string(t.playCount) + ", \"rating\": " + to_string(t.rating) +
         ", \"title\": " + Text(t.title) + ", \"artist\": " + Text(t.artist) +
         ", \"albumArtist\": " + Text(t.albumArtist) + ", \"album\": " + Text(t.album) +
         ", \"genre\": " + Text(t.genre) + ", \"composer\": " + Text(t.composer) +
         ", \"devicePath\": " + Text(t.devicePath) + "}";
}

}  // namespace halyard::tool
