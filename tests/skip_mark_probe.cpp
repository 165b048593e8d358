// A unit test program whose cases pass, skip, or fail in their suite's set-up, picked with
// --gtest_filter: what the test main prints and returns for each pick is checked by
// skip_mark.cmake.
#include <gtest/gtest.h>

namespace {

class BrokenSetUp : public testing::Test {
 protected:
  static void SetUpTestSuite() { FAIL() << "the suite's set-up failed"; }
};

TEST_F(BrokenSetUp, NeverRuns) {}

TEST(Probe, Skips) {
  GTEST_SKIP() << "a reason to skip";
}

TEST(Probe, Passes) {}

}  // namespace
