// How many steps each random round trip takes: the environment's HALYARD_ROUND_TRIP_STEPS when it
// holds a positive number (a long run, such as 10000), else the suite's own count, which CI runs.
#pragma once

#include <cstdlib>

namespace halyard::test {

inline int RoundTripSteps(int suiteCount) {
  const char* steps = std::getenv("HALYARD_ROUND_TRIP_STEPS");
  const int count = steps != nullptr ? std::atoi(steps) : 0;
  return count > 0 ? count : suiteCount;
}

}  // namespace halyard::test
