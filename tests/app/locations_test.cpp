// Where the programs find their data, from their own path: an installed tree, a build tree
// inside its source tree, or the folder an option or the environment names.

#include "app/locations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  test_support::write_file(file, "{}");
}

TEST(Locations, FindsTheDataFromTheProgramsOwnPlace) {
  test_support::TempDir dir;
  // An installed tree, and a source tree with a build tree inside it.
  touch(dir / "usr/bin/skimlark");
  touch(dir / "usr/share/skimlark/scenes/game.json");
  touch(dir / "src/assets/scenes/game.json");
  touch(dir / "src/build/release/app/skimlark");
  // A program that is neither: nothing above it has the game's data.
  touch(dir / "elsewhere/bin/skimlark");

  const struct {
    const char* program;
    std::string given;
    const char* variable;
    fs::path expected;
  } cases[] = {
      {"usr/bin/skimlark", "", nullptr, dir / "usr/share/skimlark"},
      {"src/build/release/app/skimlark", "", nullptr, dir / "src/assets"},
      {"src/build/release/app/skimlark", "", "", dir / "src/assets"},
      // The option wins over the variable, the variable over what is found.
      {"usr/bin/skimlark", "/opt/given", "/opt/variable", "/opt/given"},
      {"usr/bin/skimlark", "", "/opt/variable", "/opt/variable"},
      {"elsewhere/bin/skimlark", "", "/opt/variable", "/opt/variable"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(app::find_assets(c.given, c.variable, dir / c.program, error), c.expected) << c.program;
    EXPECT_EQ(error, "") << c.program;
  }

  std::string error;
  EXPECT_EQ(app::find_assets("", nullptr, dir / "elsewhere/bin/skimlark", error), fs::path());
  EXPECT_NE(error.find("--assets DIR"), std::string::npos) << error;
  EXPECT_NE(error.find(app::kAssetsVariable), std::string::npos) << error;
  EXPECT_NE(error.find((dir / "elsewhere/share/skimlark").string()), std::string::npos) << error;
  EXPECT_EQ(app::find_assets("", nullptr, fs::path(), error), fs::path());
  EXPECT_NE(error.find("--assets DIR"), std::string::npos) << error;
}

TEST(Locations, WindowLibraryBesideTheProgramThenInItsLibFolder) {
  const auto candidates = app::window_library_candidates("/opt/game/bin/skimlark");
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], fs::path("/opt/game/bin/libskimlark_window.so"));
  EXPECT_EQ(candidates[1], fs::path("/opt/game/lib/skimlark/libskimlark_window.so"));
  EXPECT_EQ(app::library_candidates("/opt/game/bin/skimlark", "libskimlark_text.so")[1],
            fs::path("/opt/game/lib/skimlark/libskimlark_text.so"));
}

}  // namespace
