// The main of every unit test program. GoogleTest marks the tests of a suite whose set-up failed
// as skipped, and prints them so, though the program fails; the test runner, which takes a test
// for skipped by what it prints, would pass such a failure unseen. So the runner's mark of a
// skipped test is a line of its own, printed only when the program succeeded and every test
// it ran was skipped.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (result == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) {
    std::puts("[ ALL SKIPPED ]");
  }
  return result;
}
