#include "shuffle/itunes_stats.h"

#include "shuffle/sd_bytes.h"

namespace halyard::shuffle {
namespace {

struct Layout {
  std::size_t width;  // of every integer
  std::size_t headerSize;
  std::size_t bookmark, plays, lastPlayed, skips, lastSkipped;  // 0: not in this form
  std::size_t minEntry;
};

// The first form has no times: its fields at 6 and 9 are not known.
constexpr Layout kFirst{3, 6, 3, 12, 0, 15, 0, 18};
constexpr Layout kSecond{4, 8, 4, 8, 12, 16, 20, 24};

}  // namespace

std::optional<std::vector<StatsEntry>> ReadItunesStats(std::span<const std::byte> file,
                                                       SdFormat format) {
  const Layout& layout = format == SdFormat::First ? kFirst : kSecond;
  std::vector<StatsEntry> entries;
  if (file.size() < layout.headerSize) return entries;
  const bytes::View view(file);
  const std::uint64_t count = *view.Le(0, layout.width);
  std::uint64_t offset = layout.headerSize;
  // Each entry takes at least its minimum: a count beyond that cannot be filled.
  if (count > (file.size() - layout.headerSize) / layout.minEntry) return std::nullopt;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto length = view.Le(offset, layout.width);
    if (!length || *length < layout.minEntry || !view.Holds(offset, *length)) return std::nullopt;
    const auto field = [&](std::size_t at) {
      return at == 0 ? 0u : static_cast<std::uint32_t>(*view.Le(offset + at, layout.width));
    };
    StatsEntry entry;
    entry.bookmarkMs = field(layout.bookmark);
    entry.plays = field(layout.plays);
    entry.lastPlayed = field(layout.lastPlayed);
    entry.skips = field(layout.skips);
    entry.lastSkipped = field(layout.lastSkipped);
    entries.push_back(entry);
    offset += *length;
  }
  return entries;
}

}  // namespace halyard::shuffle
