/*
 * Loads scenes from JSON, in files and in memory, and checks the resulting objects, the order of
 * their hooks and the exact wording of load errors. FieldProbe has a field of each kind the tests
 * use, and its describe function, together with the enum and record descriptions, connects those
 * fields to JSON names. The fixture registers the component types before a test loads anything and
 * empties the hook journal, which tests share. Failures arrive as LoadError, and the tests compare
 * its text to see which file and JSON path it names. The later tests build temporary folders with
 * links, pipes and oversized files to check what a scene may read.
 */
#include "engine/scene_file.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/files.h"
#include "engine/load_error.h"
#include "engine/platform.h"
#include "engine/schema.h"
#include "tests/support/hook_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

using skimlark::LoadError;
using skimlark::Object;
using skimlark::Scene;

enum class Direction { LeftToRight, RightToLeft };

// A record in JSON may leave out a member, which then keeps the default given here.
struct Entry {
  std::string phrase;
  int count = 0;
};

}  // namespace

// A specialization of a skimlark template cannot be declared inside the unnamed namespace, so that
// namespace is closed here and opened again below.
template <>
struct skimlark::EnumNames<Direction> {
  // These strings are both the JSON spelling and the list in the error "expected one of
  // LeftToRight, RightToLeft", which follows the order of this array.
  static constexpr std::pair<std::string_view, Direction> values[] = {
      {"LeftToRight", Direction::LeftToRight}, {"RightToLeft", Direction::RightToLeft}};
};
template <>
struct skimlark::RecordSchema<Entry> {
  // A member not named here is refused on loading, as the misspelt "cuont" in the bad-file cases
  // shows.
  static void describe(skimlark::RecordBuilder<Entry>& r) {
    r.field("phrase", &Entry::phrase).field("count", &Entry::count);
  }
};

namespace {

// Every kind of field, and what it saw of the scene when it was enabled.
class FieldProbe : public skimlark::Component {
 public:
  int speed = 0;
  float rate = 0;
  bool flag = false;
  std::string text;
  Direction direction = Direction::LeftToRight;
  // Described without the optional flag, so a scene that leaves it out or sets it to null fails to
  // load. That is why the scene texts here give a target even where the test is about something
  // else.
  skimlark::ObjectRef target;
  skimlark::ObjectRef spare;
  // JSON may give this as an object with "ref" and "component", or as a plain "@path" to an object
  // that has a FieldProbe.
  skimlark::ComponentRef<FieldProbe> peer;
  // Filled either from {"text": ...} directly or from {"file": ...}, which names a file to read.
  skimlark::TextAsset asset;
  std::vector<Entry> entries;
  std::vector<std::string> seen_on_enable;  // names of the probes that were findable

  // The list includes the probe itself, so its length shows how many probes could be found when
  // this one was enabled.
  void on_enable() override {
    for (FieldProbe* p : scene().components_of_type<FieldProbe>())
      seen_on_enable.push_back(p->object().name());
  }

  static void describe(skimlark::SchemaBuilder<FieldProbe>& s) {
    s.field("speed", &FieldProbe::speed).field("rate", &FieldProbe::rate).field("flag", &FieldProbe::flag);
    s.field("text", &FieldProbe::text).field("direction", &FieldProbe::direction);
    s.field("target", &FieldProbe::target);
    // The flag lets a scene leave the reference unset without a load error.
    s.field("spare", &FieldProbe::spare, {.optional = true});
    s.field("peer", &FieldProbe::peer, {.optional = true});
    s.field("asset", &FieldProbe::asset).field("entries", &FieldProbe::entries);
  }
};

class SceneFile : public ::testing::Test {
 protected:
  void SetUp() override {
    skimlark::register_component<FieldProbe>("FieldProbe");
    test_support::HookRecorder::register_type();
    // The journal outlives a single test, so entries of an earlier one must go.
    test_support::HookRecorder::journal().clear();
    scene.set_platform(platform);
  }
  // Declared before the scene so that it is destroyed after it. A test also changes edit_mode here
  // after SetUp and expects the scene to notice.
  skimlark::Platform platform;
  Scene scene;
};

TEST_F(SceneFile, ReadsObjectsTemplatesAndEveryFieldKind) {
  test_support::TempDir dir;
  // The scene names this file without a folder, and it is found beside scene.json.
  std::ofstream(dir / "greeting.txt") << "hello file";
  // The references run both ways: ball points to the template "blue wall", which comes later in
  // the text, and the template points back to ball. They can be resolved only once the objects of
  // both lists exist.
  std::ofstream(dir / "scene.json") << R"({
    "objects": [
      { "name": "Canvas", "children": [
          { "name": "Startscreen", "active": false, "position": [1, 2, 3], "rotation": [0, 90, 0],
            "scale": [2, 2, 2] } ] },
      { "name": "ball", "tag": "Player",
        "components": [ { "type": "FieldProbe", "speed": 7, "rate": 0.5, "flag": true, "text": "hi",
                          "direction": "RightToLeft", "target": "@Canvas/Startscreen", "spare": "@blue wall",
                          "peer": {"ref": "@blue wall", "component": "FieldProbe"}, "asset": {"file": "greeting.txt"},
                          "entries": [{"phrase": "hello", "count": 2}, {"count": 3}] } ] }
    ],
    "templates": [ { "name": "blue wall", "tag": "wallb",
                     "components": [ { "type": "FieldProbe", "target": "@ball", "asset": {"text": "inline"} } ] } ]
  })";
  skimlark::load_scene_file(scene, (dir / "scene.json").string());

  Object* ball = scene.find("ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->tag(), "Player");
  const FieldProbe& p = *ball->get_component<FieldProbe>();
  EXPECT_EQ(p.speed, 7);
  EXPECT_EQ(p.rate, 0.5f);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.text, "hi");
  EXPECT_EQ(p.direction, Direction::RightToLeft);
  EXPECT_EQ(p.target.get(), scene.find_by_path("Canvas/Startscreen"));
  Object* wall = scene.find_by_path("blue wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_TRUE(wall->is_template());
  EXPECT_EQ(p.spare.get(), wall);
  // The peer reference leads to the component on the template, not to the object that carries it.
  EXPECT_EQ(p.peer.get(), wall->get_component<FieldProbe>());
  EXPECT_EQ(p.asset.text, "hello file");
  ASSERT_EQ(p.entries.size(), 2u);
  // The first entry gives both members. The second gives only a count, so its phrase stays empty.
  EXPECT_EQ(p.entries[0].phrase, "hello");
  EXPECT_EQ(p.entries[1].count, 3);
  EXPECT_EQ(wall->get_component<FieldProbe>()->asset.text, "inline");

  const Object& screen = *p.target.get();
  EXPECT_FALSE(screen.active_in_hierarchy());
  EXPECT_EQ(screen.transform().local_position, (skimlark::Vec3{1, 2, 3}));
  EXPECT_EQ(screen.transform().local_scale, (skimlark::Vec3{2, 2, 2}));
  EXPECT_EQ(screen.transform().local_euler.y, 90.0f);

  // Fields write back in the same form, references as paths.
  const auto saved = nlohmann::ordered_json::parse(scene.editor_save(*ball->get_component<FieldProbe>()));
  // The path is saved without the "@" that marked the reference in the scene file.
  EXPECT_EQ(saved["target"], "Canvas/Startscreen");
  EXPECT_EQ(saved["direction"], "RightToLeft");
  // An asset read from a file is saved as the file's name, not as the text that was loaded.
  EXPECT_EQ(saved["asset"], (nlohmann::ordered_json{{"file", "greeting.txt"}}));
  // The phrase missing from the second entry is written out with its default, so a saved record is
  // complete.
  EXPECT_EQ(saved["entries"][1]["phrase"], "");
}

TEST_F(SceneFile, EachObjectGoesLiveWithItsChildrenBeforeTheNext) {
  // "first" points to "third", which stands last in the text, so references are set before the
  // first object goes live. A search by type still finds only components that are already live,
  // and seen_on_enable records that.
  skimlark::load_scene_text(scene, R"({"objects": [
    {"name": "first", "components": [{"type": "FieldProbe", "target": "@third"}],
     "children": [{"name": "child", "components": [{"type": "FieldProbe", "target": "@first"}]}]},
    {"name": "second", "components": [{"type": "HookRecorder", "label": "2"}, {"type": "FieldProbe", "target": "@first"}]},
    {"name": "third", "components": [{"type": "HookRecorder", "label": "3"}]}]})");
  auto seen = [&](const char* path) {
    return scene.find_by_path(path)->get_component<FieldProbe>()->seen_on_enable;
  };
  // Each list grows by one: "first" finds only itself, its child finds both, and "second" finds
  // those two and itself. Had the whole scene gone live before the first hook, all three lists
  // would be the same.
  EXPECT_EQ(seen("first"), (std::vector<std::string>{"first"}));
  EXPECT_EQ(seen("first/child"), (std::vector<std::string>{"first", "child"}));
  EXPECT_EQ(seen("second"), (std::vector<std::string>{"first", "child", "second"}));
  // Fields are set before any hook; each component gets create then enable before the next.
  EXPECT_EQ(
      test_support::HookRecorder::journal(),
      (std::vector<std::string>{"loaded 2", "loaded 3", "create 2", "enable 2", "create 3", "enable 3"}));
}

// A recorder that also runs while the scene is edited.
struct EditModeRecorder : test_support::HookRecorder {
  // Set in the constructor so that it holds before the loader runs any hook.
  EditModeRecorder() { edit_mode_too = true; }
  static void describe(skimlark::SchemaBuilder<EditModeRecorder>& s) {
    s.field("label", &HookRecorder::label);
  }
};

TEST_F(SceneFile, LoadingInEditModeKeepsTheSavedFields) {
  // Opening a saved scene in the editor is not adding components: nothing is reset.
  skimlark::register_component<EditModeRecorder>("EditModeRecorder");
  // Must be set before the load, because the test is about what loading does in this mode.
  platform.edit_mode = true;
  skimlark::load_scene_text(scene, R"({"objects": [{"name": "o", "components": [
    {"type": "EditModeRecorder", "label": "kept"}]}]})");
  // The entries carry the label, so "kept" in the first one shows that the field was set before
  // any hook ran.
  EXPECT_EQ(test_support::HookRecorder::journal(),
            (std::vector<std::string>{"loaded kept", "create kept", "enable kept"}));
  EXPECT_EQ(scene.find("o")->get_component<EditModeRecorder>()->label, "kept");
}

TEST_F(SceneFile, BadFilesNameTheJsonPathAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each text is meant to have one fault, so the probes get a valid "target": the required
  // reference would otherwise be an error of its own. Messages are matched as parts of the full
  // text, which lets many of them leave out the start of the path. 1e39 fits a double but not a
  // float, whose largest value is about 3.4e38, and 3000000000 is above the int limit of
  // 2147483647, so it gets the same message as the fraction 1.5.
  const Case cases[] = {
      {R"([1])", "<memory>: $: expected an object with \"objects\" and \"templates\""},
      {R"({"object": []})", "$.object: expected only \"objects\" and \"templates\""},
      {R"({"objects": {}})", "$.objects: expected an array of objects"},
      {R"({"objects": [{"tag": "x"}]})", "$.objects[0].name: expected a name (string)"},
      {R"({"objects": [{"name": "a", "colour": 1}]})",
       "$.objects[0].colour: expected a member of a scene object"},
      {R"({"objects": [{"name": "a", "position": [1, 2]}]})",
       "$.objects[0].position: expected an array of three"},
      {R"({"objects": [{"name": "a", "scale": [1, "2", 3]}]})",
       "$.objects[0].scale[1]: expected a number (float)"},
      {R"({"objects": [{"name": "a", "position": [1e39, 0, 0]}]})",
       "$.objects[0].position[0]: expected a number within the range of a float"},
      {R"({"objects": [{"name": "a", "children": [{"name": "b", "components": [{"type": "Nope"}]}]}]})",
       "$.objects[0].children[0].components[0].type: expected a registered component type, not \"Nope\""},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a", "sped": 1}]}]})",
       "$.objects[0].components[0].sped: expected a field of \"FieldProbe\", but it has none named \"sped\""},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a", "speed": 1.5}]}]})",
       "$.objects[0].components[0].speed: expected a whole number (int), not a number"},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a", "speed": 3000000000}]}]})",
       "components[0].speed: expected a whole number (int)"},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a", "direction": "Up"}]}]})",
       "components[0].direction: expected one of LeftToRight, RightToLeft"},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@Canvas/x"}]}]})",
       "components[0].target: expected an object at \"@Canvas/x\", but the scene has none there"},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "a"}]}]})",
       "components[0].target: expected an object reference \"@path\""},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a", "peer": "@b"}]},
                       {"name": "b"}]})",
       "components[0].peer: expected a \"FieldProbe\" component on \"@b\", but it has none"},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a",
           "entries": [{"phrase": "x", "cuont": 1}]}]}]})",
       "components[0].entries[0].cuont: expected no unknown member"},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a", "asset": {"file": "none.txt"}}]}]})",
       "components[0].asset.file: expected a readable text file"},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a", "asset": {"file": "."}}]}]})",
       "components[0].asset.file: expected a readable text file"},
      {R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe", "target": "@a"}]} ,]})",
       "<memory>: expected valid JSON (line 1, column"},
      // A newline in a key stays escaped: the message is one line.
      {R"({"objects": [{"name": "a", "bad\nkey": 1}]})", "$.objects[0].bad\\nkey: expected a member"},
  };
  for (const Case& c : cases) {
    try {
      // No source name is passed, so messages begin with "<memory>".
      skimlark::load_scene_text(scene, c.text);
      // Reached only when the load did not throw, which is itself a failure.
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const LoadError& e) {
      // A substring match lets a case state just the part it is about; the whole message is
      // printed when it does not fit.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
    // Nothing of a failed file stays behind.
    EXPECT_TRUE(scene.objects().empty()) << c.text;
  }
}

TEST_F(SceneFile, RequiredReferenceLeftUnsetNamesObjectComponentAndField) {
  // A missing member and an explicit null must give the same error.
  for (const char* target : {"", R"(, "target": null)"}) {
    // The HookRecorder comes first on purpose: it is components[0], and if hooks ran before the
    // references were checked, it would already have written to the journal. The faulty probe is
    // therefore components[1].
    const std::string text = std::string(R"({"objects": [{"name": "Canvas", "children": [{"name": "ball",
        "components": [{"type": "HookRecorder"}, {"type": "FieldProbe")") +
                             target + "}]}]}]}";
    try {
      skimlark::load_scene_text(scene, text, "game.json");
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      // The whole message is compared, including the object's path "Canvas/ball" and the source
      // name passed to the load.
      EXPECT_EQ(std::string(e.what()),
                "game.json: $.objects[0].children[0].components[1].target: expected a value for the required "
                "reference \"target\" of component \"FieldProbe\" on object \"Canvas/ball\"");
    }
    // No hook ran for a scene that failed to load.
    EXPECT_TRUE(test_support::HookRecorder::journal().empty());
  }
}

// A scene reads files of its own folder only, regular and of a bounded size; anything else is a
// load error naming the asset, and nothing of the named file is read.
TEST_F(SceneFile, TextAssetsStayInsideTheScenesFolder) {
  // kNoFifos is null where named pipes can be made; otherwise it is the reason shown for skipping.
  if (test_support::kNoFifos) GTEST_SKIP() << test_support::kNoFifos;
  test_support::TempDir dir;
  const std::filesystem::path folder = dir / "scene";
  std::filesystem::create_directories(folder / "sub");
  test_support::write_file(dir / "secret.txt", "the player's own file");
  test_support::write_file(folder / "sub" / "ok.txt", "fine");
  // Three links with different targets: a file outside the folder, a file inside it, and the
  // parent folder. All are refused, even the one that stays inside, because no link is followed on
  // the way to an asset.
  std::filesystem::create_symlink(dir / "secret.txt", folder / "out.txt");
  std::filesystem::create_symlink("ok.txt", folder / "sub" / "inside.txt");
  std::filesystem::create_symlink(dir.path(), folder / "up");
  // Opening a pipe for reading normally blocks until a writer appears, so a loader that did not
  // check for this would hang the test.
  ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0644), 0);
  test_support::write_file(folder / "huge.txt", "");
  // One byte above the cap, which the message gives as 67108864 bytes.
  std::filesystem::resize_file(folder / "huge.txt", skimlark::kTextAssetCap + 1);  // sparse: no disk used
  // The first four paths are refused for their text alone: two are absolute, and two climb out.
  // "sub/../../secret.txt" goes down one level and up two, which ends above the folder. The others
  // stay inside by their text and are refused for what is found on disk.
  const struct {
    const char* file;
    const char* message;  // what follows "$.objects[0].components[0].asset.file: expected "
  } cases[] = {
      {"/etc/passwd", "a path relative to the scene's folder, not \"/etc/passwd\""},
      {"/dev/stdin", "a path relative to the scene's folder, not \"/dev/stdin\""},
      {"../secret.txt", "a path inside the scene's folder, not \"../secret.txt\", which leaves it"},
      {"sub/../../secret.txt",
       "a path inside the scene's folder, not \"sub/../../secret.txt\", which leaves it"},
      {"out.txt",
       "a readable text file (a symbolic link on the way; a scene's files are read without following "
       "links), but cannot read"},
      {"up/secret.txt",
       "a readable text file (a symbolic link on the way; a scene's files are read without "
       "following links), but cannot read"},
      {"sub/inside.txt",
       "a readable text file (a symbolic link on the way; a scene's files are read without "
       "following links), but cannot read"},
      {"missing.txt", "a readable text file (no such file), but cannot read"},
      {"sub/ok.txt/x",
       "a readable text file (a path through something that is not a folder), but cannot read"},
      {"fifo.txt", "a readable text file (not a regular file), but cannot read"},
      {"sub", "a readable text file (a directory, not a regular file), but cannot read"},
      {"huge.txt", "a readable text file (larger than the limit of 67108864 bytes), but cannot read"},
  };
  // Files can be opened with the openat2 call or one path part at a time, and both ways must give
  // the same messages for every case.
  for (bool openat2 : {true, false}) {
    skimlark::AssetFolder::use_openat2(openat2);
    for (const auto& c : cases) {
      const std::string text = std::string(R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe",
        "target": "@a", "asset": {"file": ")") +
                               c.file + "\"}}]}]}";
      try {
        skimlark::load_scene_text(scene, text, "s.json", folder.string());
        ADD_FAILURE() << "loaded " << c.file;
      } catch (const LoadError& e) {
        const std::string expected =
            std::string("s.json: $.objects[0].components[0].asset.file: expected ") + c.message;
        // Only the start is compared, because the message goes on after the words listed in the
        // table.
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected)
            << (openat2 ? "openat2" : "by parts");
      }
    }
  }
  // The switch is static and would carry over into later tests, so it is put back.
  skimlark::AssetFolder::use_openat2(true);
  // A "." part is accepted, and the folder's own file still loads into the scene that refused all
  // the cases before.
  skimlark::load_scene_text(scene, R"({"objects": [{"name": "a", "components": [{"type": "FieldProbe",
      "target": "@a", "asset": {"file": "sub/./ok.txt"}}]}]})",
                            "s.json", folder.string());
  EXPECT_EQ(scene.find("a")->get_component<FieldProbe>()->asset.text, "fine");
}

// The folder may change while scenes load: a file or a folder on the way swapped for a link out
// of it and back, over and over. No load may read what lies outside.
TEST_F(SceneFile, AnAssetSwappedForALinkWhileScenesLoadIsNeverReadOutside) {
#ifdef __EMSCRIPTEN__
  // The skip stands in the preprocessor branch, so the thread and renameat2 code below is not
  // compiled for the web build.
  GTEST_SKIP() << "the web build runs one thread and cannot exchange two names at once";
#else
  test_support::TempDir dir;
  const std::filesystem::path folder = dir / "scene";
  std::filesystem::create_directories(folder / "sub");
  std::filesystem::create_directories(dir / "outside");
  // The file outside holds different text from those inside, so any content other than "fine"
  // shows where it was read.
  test_support::write_file(dir / "outside" / "ok.txt", "secret");
  test_support::write_file(folder / "ok.txt", "fine");
  test_support::write_file(folder / "sub" / "ok.txt", "fine");
  std::filesystem::create_symlink(dir / "outside" / "ok.txt", folder / "ok.link");
  std::filesystem::create_symlink(dir / "outside", folder / "sub.link");
  // Both are atomic because the swapping thread and the test thread use them at the same time.
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    // Each exchange is atomic: at every moment the name is either the real entry or the link.
    while (!done.load()) {
      for (const char* name : {"ok", "sub"}) {
        const std::string real = (folder / name).string();
        const std::string link = real + ".link";
        // RENAME_EXCHANGE trades two existing names in one step, so neither is missing in between.
        // Only exchanges that succeeded are counted.
        if (::renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
      }
    }
  });
  const std::string text = R"({"objects": [{"name": "a", "components": [
      {"type": "FieldProbe", "target": "@a", "asset": {"file": "ok.txt"}},
      {"type": "FieldProbe", "target": "@a", "asset": {"file": "sub/ok.txt"}}]}]})";
  // A load may end either way, depending on what the names stood for at that moment. Only text
  // from outside is a failure.
  int outside = 0, loaded = 0, refused = 0;
  for (int i = 0; i < 1000; ++i) {
    // Half the loads open the way a kernel without openat2 does.
    skimlark::AssetFolder::use_openat2(i % 2 == 0);
    // A new scene for each round, so that find("a") returns the object just loaded and not one
    // from an earlier round.
    skimlark::Scene each;
    try {
      skimlark::load_scene_text(each, text, "s.json", folder.string());
      ++loaded;
      // The cast holds because the scene text gives this object only FieldProbe components.
      for (const auto& c : each.find("a")->components())
        if (static_cast<FieldProbe&>(*c).asset.text != "fine") ++outside;
    } catch (const LoadError& e) {
      ++refused;
      const std::string what = e.what();
      // The outside text must not reach the error message either.
      if (what.find("secret") != std::string::npos) ++outside;
      // A refusal has to come from reading the asset; another kind of load error would mean that
      // the scene text itself is wrong.
      EXPECT_NE(what.find("cannot read"), std::string::npos) << what;
    }
  }
  // The thread uses local variables and the temporary folder, so it has to end before they go
  // away. A std::thread destroyed while still joinable would also end the program.
  done = true;
  swapper.join();
  skimlark::AssetFolder::use_openat2(true);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(loaded + refused, 1000);
  // Without one successful exchange the loads would have met no change at all, and the checks
  // above would prove nothing. A file system that cannot exchange names therefore fails the test
  // here.
  EXPECT_GT(swaps.load(), 0);
#endif
}

TEST_F(SceneFile, ASceneFileThatIsNotARegularFileIsRefusedAtOnce) {
  if (test_support::kNoFifos) GTEST_SKIP() << test_support::kNoFifos;
  test_support::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0644), 0);
  // The pipe could block the loader on opening and /dev/zero never reaches an end, so both must be
  // refused by file type and not by trying to read them through.
  for (const std::string& path : {(dir / "fifo.json").string(), std::string("/dev/zero")}) {
    try {
      skimlark::load_scene_file(scene, path);
      ADD_FAILURE() << path;
    } catch (const LoadError& e) {
      // The message has no JSON path, because nothing was parsed yet.
      EXPECT_EQ(std::string(e.what()), path + ": expected a readable scene file (not a regular file)");
    }
  }
}

TEST_F(SceneFile, MissingFileIsALoadError) {
  test_support::TempDir dir;
  // The folder exists but the file does not; the next check passes the folder itself as the scene
  // file. Both must give a LoadError and not another exception type.
  EXPECT_THROW(skimlark::load_scene_file(scene, (dir / "absent.json").string()), LoadError);
  EXPECT_THROW(skimlark::load_scene_file(scene, dir.path().string()), LoadError);
}

}  // namespace
