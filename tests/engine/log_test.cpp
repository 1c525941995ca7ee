/*
 * Tests which log lines reach a capture and in what order. A logger first drops lines by its
 * enabled flag and minimum type; what passes goes to the newest living capture, which keeps it
 * and, if made with true, hands it on to the one before. Captures therefore act as a stack, though
 * they may also end out of order.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using skimlark::LogCapture;
using skimlark::Logger;
using skimlark::LogType;

TEST(Log, LoggersCanBeSwitchedOffOrFilteredByType) {
  LogCapture capture;
  // A logger made on the spot feeds the capture too, not just the default one.
  Logger quiet;
  quiet.enabled = false;
  quiet.error("dropped");
  Logger warnings;
  warnings.minimum = LogType::Warning;
  warnings.info("dropped");
  warnings.warning("kept warning");
  warnings.error("kept error");
  EXPECT_FALSE(warnings.allows(LogType::Info));
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"kept warning", "kept error"}));
  EXPECT_EQ(capture.lines()[1].type, LogType::Error);
  // take hands over the lines and leaves the capture empty, unlike lines and texts.
  EXPECT_EQ(capture.take().size(), 2u);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Log, NestedCapturesRestoreAndForward) {
  LogCapture outer;
  {
    LogCapture forwarding(true);
    skimlark::default_logger().info("both");
    // Made without true, it stops lines here, so "inner only" reaches neither forwarding nor
    // outer.
    LogCapture swallowing;
    skimlark::default_logger().info("inner only");
    EXPECT_EQ(swallowing.texts(), (std::vector<std::string>{"inner only"}));
    EXPECT_EQ(forwarding.texts(), (std::vector<std::string>{"both"}));
  }
  skimlark::default_logger().warning("outer again");
  EXPECT_EQ(outer.texts(), (std::vector<std::string>{"both", "outer again"}));
  EXPECT_EQ(skimlark::log_type_name(LogType::Warning), "warning");
}

// A capture that ends while a later one lives (a test's capture made before a runner, which
// holds one, and ended first): the later one then passes lines on to what came before both.
TEST(Log, CapturesEndingOutOfTurnPassLinesOn) {
  LogCapture outer;
  auto first = std::make_unique<LogCapture>(true);
  auto second = std::make_unique<LogCapture>(true);
  first.reset();
  skimlark::default_logger().info("through the ended one");
  EXPECT_EQ(second->texts(), (std::vector<std::string>{"through the ended one"}));
  second.reset();
  skimlark::default_logger().info("outer again");
  EXPECT_EQ(outer.texts(), (std::vector<std::string>{"through the ended one", "outer again"}));
}

}  // namespace
