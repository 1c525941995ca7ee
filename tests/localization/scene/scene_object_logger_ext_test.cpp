/*
 * Checks the text, level and filtering of log lines that carry a thread id, game time, class name
 * and object name in front of the message. The fixture builds a scene with one logging component
 * and captures what it writes; the tests then compare whole lines. Lines come by two routes:
 * through a component, which names its object, or through static calls with a class as template
 * argument, which print "<static>" instead. Both take their settings from one registry entry per
 * class, shared for the whole process, so a test that changes an entry has to restore it. The last
 * test covers the joining of lists into text.
 */
#include "brambleworks/scene/scene_object_logger_ext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brambleworks/core/to_string_exts.h"
#include "brambleworks/scene/bramble_behaviour.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace Brambleworks::Common {
namespace {

// The three methods log at the three levels through the inherited calls, and the class name is
// what the expected lines show.
class LocalizationService : public BrambleBehaviour {
 public:
  void Say(std::string_view text) const { LogLog("says {0}", text); }
  void Warn() const { LogWarn("careful"); }
  void Fail(int code) const { LogError("failed with {0}", code); }
};
// Not a component: it serves as the type argument that picks the logger and the class name of a
// static line.
class LocaleDatabase {};
class Quiet : public BrambleBehaviour {};
template <class T>
class Holder {};

// A config is shared by every line of its class, so each test puts back what it changed.
class Flags {
 public:
  // Copies the whole config; the destructor writes it back, so a failed ASSERT that leaves the
  // test early restores it too.
  explicit Flags(LoggerConfig& config) : config_(config), saved_(config) {}
  ~Flags() { config_ = saved_; }

 private:
  LoggerConfig& config_;
  LoggerConfig saved_;
};

class LoggerTest : public ::testing::Test {
 protected:
  LoggerTest() : object_(scene_.create_object("Localization")) {
    service_ = &object_.add_component<LocalizationService>();
    // 3.5 tells the two time formats apart: object lines print "3.5", static lines "3.50".
    scene_.time().game = 3.5;
  }
  skimlark::Scene scene_;
  skimlark::Object& object_;
  LocalizationService* service_;
  skimlark::LogCapture capture_;
};

TEST_F(LoggerTest, ObjectLinesCarryThreadShortestTimeClassAndObject) {
  service_->Say("hi");
  // An object line prints the fewest digits that give back the same single-precision value, hence
  // 16.666668 below.
  scene_.time().game = 16.6666679;
  service_->Warn();
  service_->Fail(7);
  const auto& lines = capture_.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "[1] [3.5](LocalizationService)(Localization) says hi");
  EXPECT_EQ(lines[0].type, skimlark::LogType::Info);
  EXPECT_EQ(lines[1].text, "[1] [16.666668](LocalizationService)(Localization) careful");
  EXPECT_EQ(lines[1].type, skimlark::LogType::Warning);
  EXPECT_EQ(lines[2].text, "[1] [16.666668](LocalizationService)(Localization) failed with 7");
  EXPECT_EQ(lines[2].type, skimlark::LogType::Error);
}

TEST_F(LoggerTest, StaticLinesShowTwoDecimalsAndStaticObjectPart) {
  SceneObjectLoggerExt::LogLog<LocaleDatabase>("validation passed");
  // A context object does not put its name into the line: the object part stays "<static>".
  SceneObjectLoggerExt::LogWarn<LocaleDatabase>(service_, "about {0}", "context");
  BrambleBehaviour::LogError<LocaleDatabase>("{0} errors", 2);
  EXPECT_EQ(capture_.texts(), (std::vector<std::string>{
                                  "[1] [3.50](LocaleDatabase)(<static>) validation passed",
                                  "[1] [3.50](LocaleDatabase)(<static>) about context",
                                  "[1] [3.50](LocaleDatabase)(<static>) 2 errors",
                              }));
}

TEST_F(LoggerTest, EachFlagDropsItsPart) {
  LoggerConfig& config = service_->loggerConfig();
  Flags restore(config);
  // Flags are cleared one after another, so each line lacks one more part.
  const std::pair<bool*, const char*> steps[] = {
      {&config.logThreadId, "[3.5](LocalizationService)(Localization) says m"},
      {&config.logGameTime, "(LocalizationService)(Localization) says m"},
      {&config.logClassName, "(Localization) says m"},
      {&config.logObjectName, "says m"},
  };
  for (const auto& [flag, expected] : steps) {
    *flag = false;
    service_->Say("m");
    // take() empties the capture, so at(0) is this step's line and the last comparison of the test
    // starts from an empty capture.
    EXPECT_EQ(capture_.take().at(0).text, expected);
  }
  LoggerConfig& db = SceneObjectLoggerExt::GetLoggerByType<LocaleDatabase>().config;
  Flags restore_db(db);
  // The object part brings the space before the message. With that part alone switched off, the
  // text follows the class part directly.
  db.logObjectName = false;
  SceneObjectLoggerExt::LogLog<LocaleDatabase>(service_, "no object {0}", 1);
  db.logThreadId = db.logGameTime = db.logClassName = false;
  SceneObjectLoggerExt::LogLog<LocaleDatabase>(service_, "bare {0}", 2);
  EXPECT_EQ(capture_.texts(), (std::vector<std::string>{"[1] [3.50](LocaleDatabase)no object 1", "bare 2"}));
}

TEST_F(LoggerTest, ClassNameChangesLaterLines) {
  LoggerConfig& config = service_->loggerConfig();
  Flags restore(config);
  // The name is read from the config when a line is written, so a change shows without making the
  // component again.
  config.className = "Renamed";
  service_->Say("x");
  EXPECT_EQ(capture_.texts().at(0), "[1] [3.5](Renamed)(Localization) says x");
}

// Names and arguments are inserted as plain text. If they were parsed as part of the format, "{1}"
// or "{x}" would be taken for placeholders; here just the "{0}" of Say's own format is replaced.
TEST_F(LoggerTest, BracesInNamesArePrintedAsTheyAre) {
  object_.set_name("{0} {weird}}");
  LoggerConfig& config = service_->loggerConfig();
  Flags restore(config);
  config.className = "Outer{1}";
  service_->Say("{x}");
  EXPECT_EQ(capture_.texts().at(0), "[1] [3.5](Outer{1})({0} {weird}}) says {x}");
}

TEST_F(LoggerTest, MalformedFormatIsPrintedAsItIs) {
  // The first placeholder is not closed before the next one opens, so the format comes out whole
  // and the argument 5 is not used.
  SceneObjectLoggerExt::LogLog<LocaleDatabase>("broken {0 {1}", 5);
  EXPECT_EQ(capture_.texts().at(0), "[1] [3.50](LocaleDatabase)(<static>) broken {0 {1}");
}

TEST_F(LoggerTest, SwitchedOffOrFilteredLoggerWritesNothing) {
  skimlark::Logger& logger = service_->logger();
  logger.enabled = false;
  service_->Say("a");
  logger.enabled = true;
  // A warning ranks below Error, so Warn() is dropped and Fail() passes. With "a" lost to the
  // disabled logger, one line is left.
  logger.minimum = skimlark::LogType::Error;
  service_->Warn();
  service_->Fail(1);
  // Put back before the ASSERT, which could leave the test early with the class's shared logger
  // still filtered.
  logger.minimum = skimlark::LogType::Info;
  ASSERT_EQ(capture_.lines().size(), 1u);
  EXPECT_EQ(capture_.lines()[0].type, skimlark::LogType::Error);
}

TEST(SceneObjectLoggerExt, RegistryMakesOneEntryPerClassWithEveryFlagSet) {
  // No other test here touches Quiet, so its entry still has the values it was made with.
  ClassLogger first = SceneObjectLoggerExt::GetLoggerByType<Quiet>();
  EXPECT_EQ(first.config.className, "Quiet");
  EXPECT_TRUE(first.config.logClassName && first.config.logObjectName && first.config.logThreadId &&
              first.config.logGameTime);
  EXPECT_TRUE(first.logger.enabled);
  EXPECT_EQ(first.logger.minimum, skimlark::LogType::Info);
  // The template and the typeid form must reach the same entry. Equal addresses show that a
  // ClassLogger refers to the registry's objects and does not hold copies.
  ClassLogger second = SceneObjectLoggerExt::GetLoggerByType(typeid(Quiet));
  EXPECT_EQ(&first.logger, &second.logger);
  EXPECT_EQ(&first.config, &second.config);
  EXPECT_TRUE(SceneObjectLoggerExt::loggers().contains(typeid(Quiet)));
  EXPECT_NE(&SceneObjectLoggerExt::GetLoggerByType<LocaleDatabase>().logger, &first.logger);
}

TEST(SceneObjectLoggerExt, SimpleNamesDropNamespacesAndTemplateArguments) {
  EXPECT_EQ(SceneObjectLoggerExt::SimpleClassName(typeid(LocaleDatabase)), "LocaleDatabase");
  EXPECT_EQ(SceneObjectLoggerExt::SimpleClassName(typeid(Holder<LocaleDatabase>)), "Holder");
  // string_view is an alias of a template, so the template's own name is what remains.
  EXPECT_EQ(SceneObjectLoggerExt::SimpleClassName(typeid(std::string_view)), "basic_string_view");
  EXPECT_EQ(SceneObjectLoggerExt::SimpleClassName(typeid(int)), "int");
}

TEST(SceneObjectLoggerExt, StaticLineWithoutSceneReadsClockAsZero) {
  skimlark::LogCapture capture;
  // A current scene would supply its own clock, and the 0.00 below would then not show the case
  // without one.
  ASSERT_EQ(skimlark::Scene::current(), nullptr);
  SceneObjectLoggerExt::LogLog<LocaleDatabase>("x");
  EXPECT_EQ(capture.texts().at(0), "[1] [0.00](LocaleDatabase)(<static>) x");
}

struct Item {
  std::string name;
  std::string ToString() const { return name; }
};

TEST(ToStringExts, JoinsTextFormsInBrackets) {
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<Item>{}), "[]");
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<Item>{{"fr"}, {"de"}}), "[fr, de]");
  Item fr{"fr"};
  // A null pointer or an empty optional adds an empty text but keeps its separators, so three
  // elements give "[fr, , fr]".
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<const Item*>{&fr, nullptr, &fr}), "[fr, , fr]");
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<std::optional<std::string>>{std::nullopt, "x"}), "[, x]");
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<int>{1, 2}), "[1, 2]");
}

}  // namespace
}  // namespace Brambleworks::Common
