// Checks that libgpod reads a database the library wrote with exactly the expected tracks and
// master playlist members (as a set: libgpod orders members by the position in each item's data
// record, which the library writes as 1). With two playlist data sets it also reads the second
// one, by hiding the first from it, so that the copy is checked too. Does nothing where the
// libgpod peer was not built.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/db_builder.h"
#include "support/gpod_peer.h"

namespace halyard::test {

inline void ExpectLibgpodReadsOne(const ByteVector& image, const std::vector<std::uint32_t>& ids,
                                  const std::multiset<std::uint32_t>& master) {
  const auto parsed = Gpod::Parse(image);
  ASSERT_TRUE(parsed) << "libgpod refused the database";
  EXPECT_EQ(parsed->TrackIds(), ids);
  ASSERT_NE(parsed->Master(), nullptr) << "libgpod found no master playlist";
  EXPECT_EQ(parsed->Master()->MemberSet(), master);
}

inline void ExpectLibgpodReads(const ByteVector& image, const std::vector<std::uint32_t>& ids,
                               const std::multiset<std::uint32_t>& master) {
  if (!Gpod::Available()) return;
  {
    SCOPED_TRACE("first playlist data set");
    ExpectLibgpodReadsOne(image, ids, master);
  }
  // libgpod reads the playlists of type 3 when there are any: turn that type into another, so
  // that it falls back on the copy of type 2.
  ByteVector hidden = image;
  bool hiddenOne = false;
  std::size_t at = U32At(image, 4);
  for (std::uint32_t i = 0; i < U32At(image, 20) && at + 16 <= image.size(); ++i) {
    if (U32At(image, at + 12) == 3) {
      SetU32(hidden, at + 12, 99);
      hiddenOne = true;
    }
    at += U32At(image, at + 8);
  }
  if (hiddenOne) {
    SCOPED_TRACE("second playlist data set");
    ExpectLibgpodReadsOne(hidden, ids, master);
  }
}

}  // namespace halyard::test
