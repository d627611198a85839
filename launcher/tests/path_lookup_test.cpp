#include "path_lookup.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace wayloom {
namespace {
namespace fs = std::filesystem;

// A scratch directory with bin-a/, bin-b/ and plain/, removed afterwards.
class PathLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("wayloom-path-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    for (const char* dir : {"bin-a", "bin-b", "plain"}) fs::create_directories(root_ / dir);
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  fs::path place(const char* dir, bool executable) {
    const fs::path file = root_ / dir / "opener";
    std::ofstream{file} << "#!/bin/sh\n";
    if (executable) fs::permissions(file, fs::perms::owner_all);
    return file;
  }
  fs::path::string_type list(std::initializer_list<fs::path> entries) {
    fs::path::string_type joined;
    for (const auto& entry : entries) {
      if (!joined.empty()) joined += ':';
      joined += entry.native();
    }
    return joined;
  }

  fs::path root_;
  fs::path previous_;
};

TEST_F(PathLookup, TakesTheFirstAbsoluteEntryHoldingTheProgram) {
  place("bin-a", true);
  const fs::path second = place("bin-b", true);
  EXPECT_EQ(findOnPath(list({root_ / "plain", root_ / "bin-b", root_ / "bin-a"}), "opener"), second);
}

TEST_F(PathLookup, NeverSearchesTheCurrentOrARelativeDirectory) {
  place("bin-a", true);
  std::ofstream{root_ / "opener"} << "#!/bin/sh\n";
  fs::permissions(root_ / "opener", fs::perms::owner_all);
  // "", "." and "bin-a" all name directories holding an opener, relative to the current one.
  EXPECT_EQ(findOnPath(list({"bin-a", ".", root_ / "plain"}), "opener"), std::nullopt);
  EXPECT_EQ(findOnPath(":" + list({root_ / "plain"}), "opener"), std::nullopt);
  EXPECT_EQ(findOnPath("", "opener"), std::nullopt);
}

TEST_F(PathLookup, SkipsFilesThatCannotBeRun) {
  place("bin-a", false);
  const fs::path runnable = place("bin-b", true);
  EXPECT_EQ(findOnPath(list({root_ / "bin-a", root_ / "bin-b"}), "opener"), runnable);
  EXPECT_EQ(findOnPath(list({root_ / "bin-a"}), "opener"), std::nullopt);
}

}  // namespace
}  // namespace wayloom
