// The iTunesStats reader over any bytes, in both forms: every entry it reads lies in the file.
#include "harness.h"
#include "shuffle/itunes_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const auto input = fuzz::Input(data, size);
  // Smallest entry of each form (its fields through the skips), and its header.
  constexpr struct {
    shuffle::SdFormat format;
    std::size_t header, entry;
  } kForms[] = {{shuffle::SdFormat::First, 6, 18}, {shuffle::SdFormat::Second, 8, 24}};
  for (const auto& form : kForms) {
    const auto entries = shuffle::ReadItunesStats(input, form.format);
    if (!entries || entries->empty()) continue;
    if (size < form.header || entries->size() * form.entry > size - form.header) {
      fuzz::Broken("entries beyond the file");
    }
  }
  return 0;
}
