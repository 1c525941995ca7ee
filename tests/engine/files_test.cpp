/*
 * Checks the whole-file helpers against real files in a temporary directory made anew for each
 * test: reading under a byte limit, loading with an exception, replacing, appending a line, and
 * moving a damaged file aside. Each test builds the awkward case first (a FIFO, a link, a torn
 * line), makes the call, then reads the disk back, including the file behind a link, which must be
 * untouched. Results differ in polarity: a FileError is true on failure, while the replace and
 * append calls return true on success.
 */
#include "engine/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/load_error.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using skimlark::FileError;
using test_support::read_file;
using test_support::write_file;

// Things that are not a file to read, and files too big: each is refused at once with its
// reason, never read (a FIFO or /dev/zero would block or grow without end).
TEST(Files, ReadRefusesWhatIsNotASmallRegularFile) {
  // kNoFifos serves as both condition and skip message, so it has to be null where FIFOs can be
  // made.
  if (test_support::kNoFifos) GTEST_SKIP() << test_support::kNoFifos;
  test_support::TempDir dir;
  write_file(dir / "small.txt", "hello\n");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_symlink(dir / "small.txt", dir / "link.txt");
  fs::create_directories(dir / "folder");
  write_file(dir / "big.txt", std::string(2000, 'x'));
  const struct {
    fs::path path;
    skimlark::Links links;
    FileError::Kind kind;
    const char* reason;
  } cases[] = {
      {dir / "absent.txt", skimlark::Links::follow, FileError::Kind::absent, "no such file"},
      {dir / "fifo", skimlark::Links::follow, FileError::Kind::refused, "not a regular file"},
      {"/dev/zero", skimlark::Links::follow, FileError::Kind::refused, "not a regular file"},
      {"/dev/stdin", skimlark::Links::follow, FileError::Kind::refused, "not a regular file"},
      {dir / "folder", skimlark::Links::follow, FileError::Kind::refused, "a directory, not a regular file"},
      {dir / "link.txt", skimlark::Links::refuse, FileError::Kind::refused,
       "a symbolic link, not a regular file"},
      {dir / "big.txt", skimlark::Links::follow, FileError::Kind::refused,
       "larger than the limit of 1000 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // The marker shows that a refusal leaves the caller's string as it was, neither cleared nor
    // partly filled.
    std::string text = "kept";
    const FileError error = skimlark::read_whole_file(c.path, 1000, text, c.links);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.reason, c.reason);
    EXPECT_EQ(text, "kept");
  }
  std::string text;
  // Without a Links argument the link is followed, so the same link that was refused above now
  // gives the target's text.
  EXPECT_FALSE(skimlark::read_whole_file(dir / "link.txt", 1000, text));
  EXPECT_EQ(text, "hello\n");
  // A file whose size says 0 (like those under /proc) is still read, and still capped.
  EXPECT_FALSE(skimlark::read_whole_file("/proc/self/status", 1 << 20, text));
  EXPECT_NE(text.find("Name:"), std::string::npos);
  // With a reported size of 0, a check made before reading would let this through, so the limit of
  // 10 has to hold for the bytes actually read.
  EXPECT_EQ(skimlark::read_whole_file("/proc/self/status", 10, text).kind, FileError::Kind::refused);
}

TEST(Files, LoadErrorNamesTheFileWhatWasExpectedAndWhy) {
  test_support::TempDir dir;
  try {
    skimlark::load_whole_file(dir / "absent.json", 100, "a readable scene file");
    // Reached only when nothing was thrown; without it a load that wrongly succeeded would pass.
    ADD_FAILURE();
  } catch (const skimlark::LoadError& e) {
    EXPECT_EQ(std::string(e.what()),
              (dir / "absent.json").string() + ": expected a readable scene file (no such file)");
  }
}

TEST(Files, ReplaceIsWholeAndReplacesALinkRatherThanItsTarget) {
  test_support::TempDir dir;
  write_file(dir / "outside.txt", "not ours");
  fs::create_symlink(dir / "outside.txt", dir / "reminders.json");
  // The link itself gives way to a regular file. Writing through it would have changed
  // outside.txt, which the next check rules out.
  ASSERT_TRUE(skimlark::replace_file(dir / "reminders.json", "new\n"));
  EXPECT_EQ(read_file(dir / "outside.txt"), "not ours");
  EXPECT_FALSE(fs::is_symlink(dir / "reminders.json"));
  EXPECT_EQ(read_file(dir / "reminders.json"), "new\n");
  // A link planted at the temporary name is not written through either.
  fs::create_symlink(dir / "outside.txt", dir / "reminders.json.tmp");
  ASSERT_TRUE(skimlark::replace_file(dir / "reminders.json", "newer\n"));
  EXPECT_EQ(read_file(dir / "outside.txt"), "not ours");
  EXPECT_EQ(read_file(dir / "reminders.json"), "newer\n");
  // The temporary name must be gone after a successful replace, whatever stood there before.
  EXPECT_FALSE(fs::exists(dir / "reminders.json.tmp"));
}

TEST(Files, AppendCutsATornLastLineAndRefusesLinksAndFifos) {
  if (test_support::kNoFifos) GTEST_SKIP() << test_support::kNoFifos;
  test_support::TempDir dir;
  const fs::path events = dir / "events.jsonl";
  ASSERT_TRUE(skimlark::append_line(events, "{\"n\":1}"));
  write_file(events, read_file(events) + "{\"n\":2,\"to");  // a crash in the middle of a write
  // Capturing starts after the first append, so the single line expected below can come only from
  // the second one.
  skimlark::LogCapture log;
  // The tail {"n":2,"to has no newline and is 10 bytes long. It is cut before the new line is
  // written; otherwise the two would run together into one unreadable record.
  ASSERT_TRUE(skimlark::append_line(events, "{\"n\":3}"));
  EXPECT_EQ(read_file(events), "{\"n\":1}\n{\"n\":3}\n");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "Cut a torn last line of 10 bytes off " + events.string() + " (left by an interrupted write).");

  write_file(dir / "outside.txt", "not ours");
  fs::create_symlink(dir / "outside.txt", dir / "linked.jsonl");
  EXPECT_FALSE(skimlark::append_line(dir / "linked.jsonl", "x"));
  EXPECT_EQ(read_file(dir / "outside.txt"), "not ours");
  ASSERT_EQ(::mkfifo((dir / "fifo.jsonl").c_str(), 0644), 0);
  EXPECT_FALSE(skimlark::append_line(dir / "fifo.jsonl", "x"));  // returns at once
}

TEST(Files, SetAsideTakesTheFirstFreeNumber) {
  test_support::TempDir dir;
  write_file(dir / "f", "one");
  // The file is moved, not copied, which is why f has to be written again before the next call.
  // With damaged-1 taken, that call goes on to damaged-2 and leaves the older one alone.
  EXPECT_EQ(skimlark::set_aside(dir / "f"), dir / "f.damaged-1");
  write_file(dir / "f", "two");
  EXPECT_EQ(skimlark::set_aside(dir / "f"), dir / "f.damaged-2");
  EXPECT_EQ(read_file(dir / "f.damaged-1"), "one");
  // The second call took f away, so there is nothing left to move and the result tests false.
  EXPECT_FALSE(skimlark::set_aside(dir / "f"));
}

}  // namespace
