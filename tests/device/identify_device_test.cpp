/*
 * Checks how a device's stated identity becomes a family, generation, signature, video flag and
 * name. Each row builds a DeviceIdentity through Stated, hands it to IdentifyDevice and compares
 * the answer field by field. The rows share no state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include "device/identify_device.h"

namespace halyard {
namespace {

using device::DeviceIdentity;
using device::Family;
using device::Signature;

// An argument given as {} is a field the device never stated, which is not the same as zero: the
// shuffle row states a DBVersion of 0. The updater comes last, so the mini rows pass {} for video
// to reach it.
DeviceIdentity Stated(std::string model, std::optional<std::uint32_t> family,
                      std::optional<std::uint32_t> dbVersion,
                      std::optional<bool> video = std::nullopt,
                      std::optional<std::uint32_t> updater = std::nullopt) {
  DeviceIdentity identity;
  identity.modelNumber = std::move(model);
  identity.familyId = family;
  identity.updaterFamilyId = updater;
  identity.dbVersion = dbVersion;
  identity.playsVideo = video;
  return identity;
}

// The model number, else the FamilyID, says what the device is; DBVersion and the codec lists
// say what it needs where they state it, except where the table knows better.
TEST(IdentifyDevice, TheFilesWinOverTheTableWhereTheyStateMore) {
  struct Case {
    const char* what;
    DeviceIdentity identity;
    Family family;
    std::uint32_t generation;
    std::optional<Signature> signature;
    bool video;
  };
  // Rows work in pairs. FamilyID 12 with DBVersion 5 gives HashAb, while 9 leaves Hash58.
  // DBVersion 3 alone gives Hash58, yet xC027 stating it keeps Hash72.
  const Case cases[] = {
      {"a model number wins over the FamilyID", Stated("xC297", 3u, {}), Family::Ipod, 7,
       Signature::Hash58, true},
      {"a FamilyID alone", Stated("", 15u, {}), Family::Nano, 4, Signature::Hash58, true},
      {"a FamilyID the table does not hold", Stated("", 99u, {}), Family::Unknown, 0, std::nullopt,
       false},
      {"the UpdaterFamilyID tells the minis apart", Stated("", 3u, {}, {}, 7u), Family::Mini, 2,
       Signature::None, false},
      {"a mini of an UpdaterFamilyID not in the table", Stated("", 3u, {}, {}, 99u), Family::Mini,
       0, Signature::None, false},
      {"DBVersion names the signature", Stated("", 12u, 5u), Family::Nano, 3, Signature::HashAb,
       true},
      {"DBVersion alone", Stated("", {}, 3u), Family::Unknown, 0, Signature::Hash58, false},
      {"a DBVersion of no known meaning leaves the table's", Stated("", 12u, 9u), Family::Nano, 3,
       Signature::Hash58, true},
      {"a shuffle plays from iTunesSD whatever it states", Stated("", 133u, 0u), Family::Shuffle, 4,
       Signature::Shuffle, false},
      {"the nano 5th reads only its compressed database", Stated("xC027", {}, 3u), Family::Nano, 5,
       Signature::Hash72, true},
      {"codecs listed without video", Stated("", 6u, {}, false), Family::Ipod, 5, Signature::None,
       false},
      {"video codecs listed", Stated("", 9u, {}, true), Family::Nano, 2, Signature::None, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = device::IdentifyDevice(c.identity);
    EXPECT_EQ(found.family, c.family);
    EXPECT_EQ(found.generation, c.generation);
    // An empty optional means no signature could be named, as for FamilyID 99; Signature::None
    // means the device is known to need none. The two never compare equal.
    EXPECT_EQ(found.signature, c.signature);
    EXPECT_EQ(found.video, c.video);
    // A name is expected as soon as the family is known, even when the generation stays 0, as for
    // the mini with UpdaterFamilyID 99.
    EXPECT_EQ(found.name.empty(), c.family == Family::Unknown);
  }
}

}  // namespace
}  // namespace halyard
