// The built skimlark program, run as a child process with a fresh data directory.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/runner.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using RunResult = test_support::ChildResult;

using test_support::read_file;
using test_support::write_file;

// Runs the built program as a child process and checks it only from outside, by its exit code, its
// two output streams and the files it leaves. Tests hand arguments and a script to headless(),
// which adds the headless options and passes them on to run(), which puts the program's path in
// front and starts it. Dumps come back as one line of JSON each on standard output, so the tests
// split the output with lines_of() and parse the lines, while refused input must end with exit
// code 2 and a message on standard error. The seeded demo is also held to a fingerprint kept in a
// file, which ties its output to earlier builds as well as to a second run.
class Skimlark : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps GoogleTest from running the test's body, so no test here starts a
    // child where children are ruled out; the constant doubles as the reason shown.
    if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  }
  // Runs skimlark with `args`, `input` on its standard input; no shell is involved.
  RunResult run(std::vector<std::string> args, const std::string& input = "") {
    // The program's path has to come first, since the list is the child's whole command line.
    // `args` is a copy, so the caller's list stays as it was.
    args.insert(args.begin(), SKIMLARK_BINARY);
    return test_support::run_child(args, dir.path(), input);
  }
  // A headless run with this test's data directory.
  RunResult headless(std::vector<std::string> args, const std::string& input = "") {
    // These go before the caller's arguments, and run() then puts the program before them: {"-"}
    // becomes program, --headless, --data-dir, <dir>/data, "-". The data directory is the same for
    // each headless run of one test, so a later run finds what an earlier one stored.
    args.insert(args.begin(), {"--headless", "--data-dir", (dir / "data").string()});
    return run(std::move(args), input);
  }

  // GoogleTest builds a new fixture for each test, so settings saved by one test are not seen by
  // the next.
  test_support::TempDir dir;
};

// A final newline adds no empty last line: "a\nb\n" gives two lines and "" gives none. Tests that
// expect exactly one error line rely on this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// FNV-1a, 64 bits: a stable fingerprint of a run's whole output.
std::uint64_t fingerprint(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // The xor comes before the multiplication, which is what makes this the 1a variant. Reading
  // bytes as unsigned char keeps those from 0x80 up from being sign-extended into the high bits,
  // and the unsigned product wraps modulo 2^64 by definition, so the result is the same on each
  // platform.
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

// The fingerprint of the seeded demo run below is committed in this file, so that drift between
// commits fails here and not only within one run. A change meant to alter the dumps rewrites it
// with SKIMLARK_REPIN=1, as it does the pinned sessions' files.
const char kDemoRunFingerprint[] = "tests/app/data/demo_run.fingerprint";

// A headless run loads none of the window's libraries (SDL and everything SDL pulls in); the
// dynamic loader's own record of the libraries it opened says so.
TEST_F(Skimlark, HeadlessRunLoadsNoWindowLibrary) {
  // This is a prefix and not a full file name: the loader adds a dot and the process id to it,
  // which is why the loop below gathers the files by how their names start.
  const std::string record = (dir / "loaded").string();
  // The command line is spelled out here because run() and headless() have no way to pass
  // environment variables.
  std::vector<std::string> args = {SKIMLARK_BINARY, "--headless", "--data-dir", (dir / "data").string(), "-"};
  RunResult result = test_support::run_child(args, dir.path(), "frames 1\ndump\n",
                                             {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", record}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::string opened;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("loaded")) opened += read_file(entry.path());
  // Without this check an empty record would satisfy both "not found" checks below and the test
  // would prove nothing.
  ASSERT_NE(opened.find("calling init"), std::string::npos) << "no loader record";
  EXPECT_EQ(opened.find("libSDL2"), std::string::npos) << opened;
  EXPECT_EQ(opened.find("skimlark_window"), std::string::npos) << opened;
}

TEST_F(Skimlark, DemoRunPrintsTheSameDumpEveryTime) {
  // Sixty frames bring the clock to 1.0, so a frame is 1/60 s by default, and the wait adds half a
  // second: the two dumps must read 1.0 and 1.5.
  const std::string script = "frames 60\ndump\nwait 0.5\ndump\n";
  RunResult first = headless({"--scene", "assets/scenes/demo.json", "--seed", "7", "-"}, script);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  auto dumps = lines_of(first.out);
  ASSERT_EQ(dumps.size(), 2u);
  auto dump = nlohmann::ordered_json::parse(dumps[0]);
  EXPECT_EQ(dump["time"], 1.0);
  EXPECT_TRUE(dump["settings"].is_object());
  ASSERT_TRUE(dump["objects"].is_array());
  EXPECT_FALSE(dump["objects"].empty());
  // Stays null when no object has the path "ball", so the ASSERT below has to come before the
  // dereference. It points into `dump`, which must not be changed while it is in use.
  const nlohmann::ordered_json* ball = nullptr;
  for (const auto& o : dump["objects"])
    if (o["path"] == "ball") ball = &o;
  ASSERT_TRUE(ball) << dumps[0];
  EXPECT_LT((*ball)["position"][1].get<double>(), 10.0) << "a second of frames lets the ball fall";
  EXPECT_EQ(nlohmann::ordered_json::parse(dumps[1])["time"], 1.5);
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "settings.sqlite"));

  // The data directory now holds the settings store left by the first run, so equal output also
  // shows that this store does not alter the dumps.
  RunResult second = headless({"--scene", "assets/scenes/demo.json", "--seed", "7", "-"}, script);
  EXPECT_EQ(second.out, first.out);
  std::ostringstream hex;
  // The file is compared as a whole, so its form matters: lower-case hex without 0x or leading
  // zeros, then one newline.
  hex << std::hex << fingerprint(first.out) << "\n";
  // Only the exact value "1" rewrites the file. The write comes before the comparison, so a
  // repinning run reads back its own value and passes.
  if (const char* repin = std::getenv("SKIMLARK_REPIN"); repin && std::string(repin) == "1")
    test_support::write_file(kDemoRunFingerprint, hex.str());
  EXPECT_EQ(hex.str(), test_support::read_file(kDemoRunFingerprint))
      << "the seeded demo's dumps changed; when that is meant, rerun with SKIMLARK_REPIN=1 and commit "
      << kDemoRunFingerprint << ". The dumps:\n"
      << first.out;
}

TEST_F(Skimlark, ScriptFileAndItsBadLine) {
  write_file(dir / "script.txt", "# warm up\nframes 2\n\nhop high\ndump\n");
  RunResult r = headless({(dir / "script.txt").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "") << "nothing after the bad line runs";
  auto err = lines_of(r.err);
  ASSERT_EQ(err.size(), 1u) << r.err;
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  EXPECT_EQ(err[0].rfind((dir / "script.txt").string() + ":4: unknown command 'hop'", 0), 0u) << err[0];

  // With no script argument at all the program still reads standard input, and its messages call
  // that <stdin>.
  RunResult from_stdin = headless({}, "frames x\n");
  EXPECT_EQ(from_stdin.exit_code, 2);
  EXPECT_EQ(from_stdin.err.rfind("<stdin>:1: frames takes", 0), 0u) << from_stdin.err;

  RunResult missing = headless({(dir / "no-such-script").string()});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("cannot read script"), std::string::npos) << missing.err;

  // A script that cannot be read says why; it used to run as an empty script and exit 0.
  RunResult folder = headless({dir.path().string()});
  EXPECT_EQ(folder.exit_code, 2);
  EXPECT_EQ(folder.err,
            "skimlark: cannot read script '" + dir.path().string() + "': a directory, not a regular file\n");

  // Error lines show control characters escaped, never as they are (ESC and BEL retitle a terminal).
  RunResult hostile = headless({}, "\x1b]0;owned\x07\n");
  EXPECT_EQ(hostile.exit_code, 2);
  EXPECT_EQ(hostile.err.find('\x1b'), std::string::npos) << hostile.err;
  EXPECT_NE(hostile.err.find("\\u001b]0;owned\\u0007"), std::string::npos) << hostile.err;
}

// Standard input has the script files' cap, and a long bad line is shown by its start and length.
TEST_F(Skimlark, StandardInputIsCappedAndALongBadLineIsShownByItsStart) {
  // "frames 1\n" is 9 bytes, so the input is 9 bytes over the cap. Its valid first line does not
  // save it: the size alone refuses the script.
  RunResult endless = headless({"-"}, "frames 1\n" + std::string(skimlark::kScriptCap, 'x'));
  EXPECT_EQ(endless.exit_code, 2);
  EXPECT_EQ(endless.err, "skimlark: cannot read script '<stdin>': larger than the limit of " +
                             std::to_string(skimlark::kScriptCap) + " bytes\n");

  const std::string word(1 << 20, 'x');
  // One unknown command and two known ones with a bad argument, so that each way of reporting a
  // line has to shorten it. The length reported is the full line's: for "hop" it is 3 + 1048576 =
  // 1048579 bytes.
  for (const std::string& line : {"hop" + word, "click " + word, "frames " + word}) {
    RunResult bad = headless({}, "frames 1\n" + line + "\n");
    EXPECT_EQ(bad.exit_code, 2);
    auto err = lines_of(bad.err);
    ASSERT_EQ(err.size(), 1u);
    // The 100 bytes leave room for the words around the part that is shown. Failure messages here
    // are cut to 300 bytes, so that a line shown in full does not flood the test log.
    EXPECT_LE(err[0].size(), skimlark::kShownLineBytes + 100) << err[0].substr(0, 300);
    EXPECT_NE(err[0].find("(the line is " + std::to_string(line.size()) + " bytes long)"), std::string::npos)
        << err[0].substr(0, 300);
  }
}

TEST_F(Skimlark, BadSceneFileIsOneLineWithFileAndJsonPath) {
  const struct {
    const char* name;
    const char* text;
    const char* place;  // what the line must name besides the file
  } cases[] = {
      {"bad-position.json", R"({"objects": [{"name": "a", "position": [0, "x", 0]}]})",
       "$.objects[0].position"},
      {"bad-type.json",
       R"({"objects": [{"name": "a"}, {"name": "b", "components": [{"type": "Nonesuch"}]}]})",
       "$.objects[1].components[0]"},
      {"syntax.json", "{\"objects\": [\n  {\"name\": }\n]}", "line 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = (dir / c.name).string();
    write_file(file, c.text);
    RunResult r = headless({"--scene", file, "-"}, "dump\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    auto err = lines_of(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_NE(err[0].find(file), std::string::npos) << err[0];
    EXPECT_NE(err[0].find(c.place), std::string::npos) << err[0];
  }
  RunResult missing = headless({"--scene", (dir / "absent.json").string(), "-"}, "dump\n");
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find((dir / "absent.json").string()), std::string::npos) << missing.err;
}

TEST_F(Skimlark, HelpWindowAndOptionErrors) {
  RunResult help = run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: skimlark [--headless]"), std::string::npos);
  EXPECT_NE(help.out.find("call OBJECT.Component.METHOD"), std::string::npos);
  // Every option, script line and dump member is described.
  const char* const described[] = {"--headless",
                                   "--scene",
                                   "--assets",
                                   "--data-dir",
                                   "--version",
                                   "--seed",
                                   "--lang",
                                   "--culture",
                                   "--now",
                                   "--fps",
                                   "--ads",
                                   "--frames",
                                   "--screenshot",
                                   "frames N",
                                   "wait SECONDS",
                                   "tap",
                                   "jump",
                                   "press X Y",
                                   "press OBJECT",
                                   "drag X Y",
                                   "release",
                                   "click OBJECT",
                                   "call METHOD",
                                   "activate OBJECT",
                                   "deactivate OBJECT",
                                   "locale NAME",
                                   "ad finished|skipped|failed",
                                   "screenshot FILE.png",
                                   "Escape",
                                   "time, fields",
                                   "on-screen rect), reminders, events,",
                                   "ads, links, log"};
  // EXPECT and not ASSERT, so one run lists each text the help lacks.
  for (const char* text : described) EXPECT_NE(help.out.find(text), std::string::npos) << text;

  RunResult shot = run({"--screenshot", (dir / "x.png").string()});
  EXPECT_EQ(shot.exit_code, 2);
  EXPECT_NE(shot.err.find("--screenshot needs --frames"), std::string::npos) << shot.err;
  // --frames belongs to the window, so together with --headless it is refused rather than ignored.
  RunResult headless_shot = headless({"--frames", "3", "-"});
  EXPECT_EQ(headless_shot.exit_code, 2);
  EXPECT_NE(headless_shot.err.find("are for the window"), std::string::npos) << headless_shot.err;

  RunResult bad = headless({"--fps", "0", "-"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("--fps"), std::string::npos) << bad.err;
}

TEST_F(Skimlark, DamagedSettingsStoreIsMovedAsideAndTheRunGoesOn) {
  // The program has not run yet in this test, so the directory must be made by hand for the
  // damaged store to be in place at its first start.
  std::filesystem::create_directories(dir / "data");
  write_file(dir / "data" / "settings.sqlite", "not a database at all");
  RunResult r = headless({"-"}, "dump\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Parses the whole output, which works because the script dumps once; a second dump would be
  // trailing text and make parse() throw.
  auto dump = nlohmann::ordered_json::parse(r.out);
  // The first line is the store's; the scene's localization service logs after it.
  ASSERT_FALSE(dump["log"].empty()) << r.out;
  EXPECT_EQ(dump["log"][0]["type"], "error");
  EXPECT_NE(dump["log"][0]["text"].get<std::string>().find("is damaged"), std::string::npos) << r.out;
  // The damaged file must survive byte for byte under its new name, so nothing a player had is
  // lost.
  EXPECT_EQ(read_file(dir / "data" / "settings.sqlite.damaged-1"), "not a database at all");
}

}  // namespace
