// The repository's own checks, run as the test command runs them: the layering of includes and
// the formatting. Each passes on the sources and fails on a deliberate violation. And the
// architecture guide names only folders, files and layers that exist.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_child;
using test_support::TempDir;

// Writes `text` to `name` under `root`, making its folders.
void put(const TempDir& root, const std::string& name, const std::string& text) {
  fs::create_directories((root / name).parent_path());
  test_support::write_file(root / name, text);
}

const fs::path kSource = SKIMLARK_SOURCE_DIR;

TEST(Checks, SourcesKeepTheLayering) {
  // The constant is both the condition and the reason: when it is set, GTEST_SKIP prints it and
  // leaves the test before a child is started.
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  TempDir dir;
  const auto r = run_child({(kSource / "scripts/check-layering").string(), kSource.string()}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(Checks, LayeringFailsOnEachForbiddenInclude) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  TempDir root, dir;
  put(root, "game/move.cpp",
      "#include \"game/move.h\"\n#include \"engine/scene.h\"\n#include \"brambleworks/core/locale.h\"\n");
  // The spaces after the `#` must not hide an include from the script.
  put(root, "engine/scene.cpp", "#include <vector>\n#  include \"brambleworks/scene/logger.h\"\n");
  put(root, "localization/core/locale.cpp",
      "#include \"brambleworks/core/locale.h\"\n#include \"built_in_rows.h\"\n#include \"engine/log.h\"\n");
  // The same built_in_rows.h passes in locale.cpp above, as that rule holds for public headers and
  // not for sources.
  put(root, "include/brambleworks/core/locale.h",
      "#include \"brambleworks/scene/service.h\"\n#include \"built_in_rows.h\"\n");
  // The expected text names neither this file nor window.cpp, main.cpp or platform.cpp: they hold
  // permitted includes that must stay unreported.
  put(root, "localization/scene/service.cpp",
      "#include \"brambleworks/core/locale.h\"\n#include \"engine/scene.h\"\n");
  put(root, "engine/draw.h", "#include <SDL2/SDL.h>\n");
  put(root, "engine/backend/window.cpp", "#include <SDL2/SDL.h>\n#include \"engine/scene.h\"\n");
  put(root, "app/main.cpp", "#include \"game/move.h\"\n#include \"brambleworks/scene/service.h\"\n");
  put(root, "sdk/ads.cpp", "#include \"game/move.h\"\n");
  // The engine's internal headers: for its sources, not for its public headers or other layers.
  put(root, "engine/platform.cpp", "#include \"engine/internal/unicode.h\"\n");
  put(root, "engine/widgets.h", "#include \"engine/internal/unicode.h\"\n");
  put(root, "game/texts.cpp", "#include \"engine/internal/unicode.h\"\n");
  const auto r = run_child({(kSource / "scripts/check-layering").string(), root.path().string()}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  // The whole output is compared, so a missing report, an extra one or another order fails.
  // Reports come layer by layer, core/ first, each with the line of its include, such as 3 for the
  // last one in game/move.cpp.
  EXPECT_EQ(
      r.err,
      "localization/core/locale.cpp:3: includes engine/log.h: core/ may include no other layer\n"
      "include/brambleworks/core/locale.h:1: includes brambleworks/scene/service.h: core/ may include no "
      "other layer\n"
      "include/brambleworks/core/locale.h:2: includes built_in_rows.h: a public header includes only public "
      "headers\n"
      "engine/draw.h:1: includes SDL2/SDL.h: only engine/backend/ includes SDL\n"
      "engine/scene.cpp:2: includes brambleworks/scene/logger.h: engine/ may include no other layer\n"
      "engine/widgets.h:1: includes engine/internal/unicode.h: only the engine's sources include "
      "engine/internal/\n"
      "game/move.cpp:3: includes brambleworks/core/locale.h: game/ may include engine, sdk\n"
      "game/texts.cpp:1: includes engine/internal/unicode.h: only the engine's sources include "
      "engine/internal/\n"
      "sdk/ads.cpp:1: includes game/move.h: sdk/ may include engine\n");
}

TEST(Checks, SourcesAreFormatted) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  TempDir dir;
  const auto r = run_child({(kSource / "scripts/check-format").string(), kSource.string()}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(Checks, FormatFailsOnADrift) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  TempDir root, dir;
  // The made-up tree needs the repository's style file, so that its two sources are judged by the
  // same rules as the real ones.
  fs::copy_file(kSource / ".clang-format", root / ".clang-format");
  put(root, "engine/tidy.cpp", "int tidy() { return 1; }\n");
  put(root, "game/drift.cpp", "int drift( ) {return 1;}\n");
  const auto r = run_child({(kSource / "scripts/check-format").string(), root.path().string()}, dir.path());
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("drift.cpp"), std::string::npos) << r.err;
  // The tidy file must go unnamed: a check that reported every file would meet the two
  // expectations above.
  EXPECT_EQ(r.err.find("tidy.cpp"), std::string::npos) << r.err;
}

// Gives the whole file as text, or an empty string when it can't be opened, so callers can test
// for emptiness.
std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folders and files the guide names in backticks, and the layers of its table, still exist:
// a path by that name (a "*" in its file name matches any run of characters), and a layer that
// scripts/check-layering knows.
TEST(Checks, ArchitectureDocNamesOnlyWhatExists) {
  const std::string guide = read_text(kSource / "docs/ARCHITECTURE.md");
  ASSERT_FALSE(guide.empty());
  // A name counts only with a slash and without spaces: `engine/` is taken, a bare `main.cpp` or a
  // command with options is passed over.
  const std::regex quoted("`([A-Za-z0-9_.*/-]+/[A-Za-z0-9_.*/-]*)`");
  int paths = 0;
  for (std::sregex_iterator it(guide.begin(), guide.end(), quoted), end; it != end; ++it) {
    const std::string name = (*it)[1];
    ++paths;
    const fs::path path = kSource / name;
    if (name.find('*') == std::string::npos) {
      EXPECT_TRUE(fs::exists(path)) << name;
      continue;
    }
    // Turns the file name into a regular expression: `*_test.cpp` becomes `.*_test\.cpp`. The
    // other characters that `quoted` lets through need no escaping.
    std::string glob;
    for (char c : path.filename().string())
      glob += c == '*' ? std::string(".*") : c == '.' ? std::string("\\.") : std::string(1, c);
    bool matched = false;
    // With an error code, a folder that can't be opened gives an empty range instead of an
    // exception, so the name is reported below as unmatched.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error))
      matched = matched || std::regex_match(entry.path().filename().string(), std::regex(glob));
    EXPECT_TRUE(matched) << name;
  }
  // Keeps the loop from passing because it found nothing, as after a change in how the guide
  // quotes paths.
  EXPECT_GT(paths, 20);

  const std::string layering = read_text(kSource / "scripts/check-layering");
  // Takes table rows whose first cell is one lower-case word and whose second opens with a
  // backtick, so a row of dashes doesn't count.
  const std::regex layer_row("\n\\| ([a-z]+) \\| `");
  int layers = 0;
  for (std::sregex_iterator it(guide.begin(), guide.end(), layer_row), end; it != end; ++it) {
    ++layers;
    // The search includes the script's layout, as in `    "game": `, so indenting its entries
    // differently fails here even when the layer is still known.
    EXPECT_NE(layering.find("    \"" + (*it)[1].str() + "\": "), std::string::npos) << (*it)[1];
  }
  // The count is exact: adding or dropping a layer row in the guide needs a change here.
  EXPECT_EQ(layers, 6);
}

}  // namespace
