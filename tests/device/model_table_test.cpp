#include <gtest/gtest.h>

#include <set>
#include <string>

#include "device/model_table.h"

namespace halyard {
namespace {

using device::Family;
using device::Signature;

TEST(ModelTable, AStatedNumberIsFoundWithItsFirstLetterIgnored) {
  struct Case {
    const char* stated;
    const char* name;  // null: not in the table
  };
  const Case cases[] = {
      {"xB147", "iPod classic 80 GB black (6th generation)"},
      {"MB147", "iPod classic 80 GB black (6th generation)"},
      {"PB147", "iPod classic 80 GB black (6th generation)"},
      {"mb147", "iPod classic 80 GB black (6th generation)"},
      {"MC293LL/A", "iPod classic 160 GB silver (7th generation)"},
      {"xA446", "iPod with video 30 GB black (5th generation)"},
      {"M9724", "iPod shuffle 512 MB (1st generation)"},
      {"x9160", "iPod mini 4 GB silver (1st generation)"},
      {"xD480", "iPod nano 16 GB silver (7th generation)"},
      {"B147", nullptr},   // too short to hold a first letter and four characters
      {"xZ999", nullptr},  // not a model
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto* model = device::FindModel(c.stated);
    if (c.name == nullptr) {
      EXPECT_EQ(model, nullptr) << c.stated;
    } else {
      ASSERT_NE(model, nullptr) << c.stated;
      EXPECT_EQ(device::ModelName(*model), c.name) << c.stated;
    }
  }
}

TEST(ModelTable, EachGenerationNeedsWhatItsDatabaseMustCarry) {
  struct Case {
    const char* stated;
    Family family;
    std::uint32_t generation;
    Signature signature;
    bool video;
  };
  const Case cases[] = {
      {"x8541", Family::Ipod, 1, Signature::None, false},
      {"xA079", Family::Ipod, 4, Signature::None, false},
      {"xA450", Family::Ipod, 5, Signature::None, true},
      {"xB565", Family::Ipod, 6, Signature::Hash58, true},
      {"xC297", Family::Ipod, 7, Signature::Hash58, true},
      {"x9807", Family::Mini, 2, Signature::None, false},
      {"xA107", Family::Nano, 1, Signature::None, false},
      {"xA497", Family::Nano, 2, Signature::None, false},
      {"xA978", Family::Nano, 3, Signature::Hash58, true},
      {"xB918", Family::Nano, 4, Signature::Hash58, true},
      {"xC075", Family::Nano, 5, Signature::Hash72, true},
      {"xC699", Family::Nano, 6, Signature::HashAb, true},
      {"xD744", Family::Nano, 7, Signature::HashAb, true},
      {"xA546", Family::Shuffle, 2, Signature::Shuffle, false},
      {"xC331", Family::Shuffle, 3, Signature::Shuffle, false},
      {"xD780", Family::Shuffle, 4, Signature::Shuffle, false},
  };
  for (const auto& c : cases) {
    const auto* model = device::FindModel(c.stated);
    ASSERT_NE(model, nullptr) << c.stated;
    EXPECT_EQ(model->family, c.family) << c.stated;
    EXPECT_EQ(model->generation, c.generation) << c.stated;
    const auto needs = device::NeedsOf(model->family, model->generation);
    EXPECT_EQ(needs.signature, c.signature) << c.stated;
    EXPECT_EQ(needs.video, c.video) << c.stated;
  }
  EXPECT_EQ(device::NeedsOf(Family::Nano, 8).signature, Signature::Unknown);
  EXPECT_EQ(device::NeedsOf(Family::Unknown, 0).signature, Signature::Unknown);
}

// A row copied with a slip (a number twice, a generation that has no needs, a number of the
// wrong length) would make a device look like another one.
TEST(ModelTable, EveryRowIsOneModelWithKnownNeeds) {
  std::set<std::string> numbers;
  for (const auto& model : device::AllModels()) {
    const std::string number(model.number);
    EXPECT_EQ(number.size(), 4u) << number;
    EXPECT_TRUE(numbers.insert(number).second) << number << " twice";
    EXPECT_NE(device::NeedsOf(model.family, model.generation).signature, Signature::Unknown)
        << number;
    EXPECT_GT(model.musicFolders, 0u) << number;
    EXPECT_LT(device::ModelName(model).size(), 128u) << number << ": fits DeviceInfo.modelName";
  }
}

}  // namespace
}  // namespace halyard
