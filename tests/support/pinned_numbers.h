// Names pinned to the numbers they must stand for, checked as a table: the
// PC's keys and colours, so that every other test may use the names.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

namespace tally::e2e {

// A name and the number it must stand for.
struct Pinned {
  const char* what;
  int named;
  int number;
};

template <std::size_t size>
void expect_pinned(const Pinned (&cases)[size]) {
  for (const Pinned& c : cases) EXPECT_EQ(c.named, c.number) << c.what;
}

}  // namespace tally::e2e
