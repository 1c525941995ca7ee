/*
 * Tests the JSON wrapper from text to values and from bad text to a position and reason. try_parse
 * returns an empty result and fills in a ParseFailure, while parse throws a LoadError carrying the
 * file name. Typed getters return an empty optional on a mismatch instead of throwing, so lookups
 * can be checked without guarding each step. The last test runs a folder of sample files through
 * try_parse, judging each by its name's prefix.
 */
#include "engine/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/load_error.h"

namespace {

using skimlark::json::Document;
using skimlark::json::ParseFailure;
using skimlark::json::Type;

TEST(Json, ReadsEveryKindOfValue) {
  auto doc = Document::try_parse(R"({"i": 3, "big": 18446744073709551615, "d": 2.5, "whole": 4.0,
    "s": "h\u00e9", "b": true, "n": null, "a": [1, "x"], "o": {"k": 1}})",
                                 nullptr);
  ASSERT_TRUE(doc);
  const auto root = doc->root();
  EXPECT_EQ(root.type(), Type::Object);
  EXPECT_EQ(root.size(), 9u);
  EXPECT_EQ(root.find("i")->integer(), 3);
  EXPECT_EQ(root.find("big")->integer(), std::nullopt);  // does not fit
  EXPECT_EQ(root.find("big")->type(), Type::Number);
  EXPECT_EQ(root.find("d")->integer(), std::nullopt);
  EXPECT_EQ(root.find("d")->number(), 2.5);
  // A number written with a fraction part still counts as an integer when its value is whole: 4.0
  // gives 4, while 2.5 above gives nothing.
  EXPECT_EQ(root.find("whole")->integer(), 4);
  EXPECT_EQ(root.find("s")->string(), "h\xc3\xa9");
  EXPECT_EQ(root.find("s")->number(), std::nullopt);
  EXPECT_EQ(root.find("b")->boolean(), true);
  EXPECT_TRUE(root.find("n")->is_null());
  EXPECT_EQ(root.find("a")->at(1).string(), "x");
  EXPECT_EQ(root.find("o")->find("k")->integer(), 1);
  EXPECT_EQ(root.find("missing"), std::nullopt);
  EXPECT_EQ(root.find("a")->find("k"), std::nullopt);
  // A default value is null and safe to ask anything.
  skimlark::json::Value none;
  EXPECT_TRUE(none.is_null());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.find("k"), std::nullopt);
}

TEST(Json, FailureGivesLineColumnAndReason) {
  struct Case {
    const char* text;
    std::size_t line, column;
  };
  // Lines and columns count from 1. In the first case the second line is two spaces, "b", a space
  // and then the 2 at column 7, where a colon was due. "[1, 2" has five characters, so its error
  // sits at column 6, just past the end.
  const Case cases[] = {
      {"{\"a\": 1,\n  \"b\" 2}", 2, 7},
      {"[1, 2", 1, 6},
      {"\n\n   tru", 3, 7},  // the end of the input, where the literal breaks off
      {"", 1, 1},
  };
  for (const Case& c : cases) {
    ParseFailure failure;
    EXPECT_FALSE(Document::try_parse(c.text, &failure)) << c.text;
    EXPECT_EQ(failure.line, c.line) << c.text;
    EXPECT_EQ(failure.column, c.column) << c.text;
    EXPECT_FALSE(failure.reason.empty());
    // The parser library's own exception prefix must not leak into text meant for the user.
    EXPECT_EQ(failure.describe().find("[json.exception"), std::string::npos) << failure.describe();
  }
}

TEST(Json, ParseThrowsLoadErrorNamingTheFile) {
  try {
    Document::parse("{\"a\": }", "scene.json");
    FAIL();
  } catch (const skimlark::LoadError& e) {
    EXPECT_EQ(e.file(), "scene.json");
    EXPECT_NE(std::string(e.what()).find("scene.json: expected valid JSON (line 1, column 7: "),
              std::string::npos)
        << e.what();
  }
}

// y_ files must parse, n_ files must not, i_ files may go either way; none may crash.
TEST(Json, JsonTestSuite) {
  // Relative to the working directory, so the test skips itself when started from elsewhere.
  const std::filesystem::path dir("../shared/testdata/json-test-suite/test_parsing");
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "JSONTestSuite not present at " << dir;
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Binary mode hands the parser the exact bytes, including line ends and invalid UTF-8.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ParseFailure failure;
    const bool ok = Document::try_parse(text.str(), &failure).has_value();
    if (name.starts_with("y_")) {
      EXPECT_TRUE(ok) << name << ": " << failure.describe();
    } else if (name.starts_with("n_")) {
      EXPECT_FALSE(ok) << name;
    }
    if (!ok) {
      EXPECT_FALSE(failure.reason.empty()) << name;
    }
    ++checked;
  }
  // Guards against a folder that exists but is empty or incomplete, which would otherwise pass
  // with little checked.
  EXPECT_GT(checked, 300);
}

}  // namespace
