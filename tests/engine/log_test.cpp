/*
 * Checks which lines reach a log capture, both when loggers drop them by switch or type and when
 * captures are nested.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

namespace {

using engine::LogCapture;
using engine::Logger;
using engine::LogType;

// A disabled logger drops even errors, while the minimum type itself is let through. Taking the
// lines also empties the capture.
TEST(Log, LoggersCanBeSwitchedOffOrFilteredByType) {
  LogCapture capture;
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
  EXPECT_EQ(capture.take().size(), 2u);
  EXPECT_TRUE(capture.lines().empty());
}

// The newest capture gets a line first and passes it outwards only if built with true. Leaving the
// block removes both inner captures, newest first.
TEST(Log, NestedCapturesRestoreAndForward) {
  LogCapture outer;
  {
    LogCapture forwarding(true);
    engine::default_logger().info("both");
    LogCapture swallowing;
    engine::default_logger().info("inner only");
    EXPECT_EQ(swallowing.texts(), (std::vector<std::string>{"inner only"}));
    EXPECT_EQ(forwarding.texts(), (std::vector<std::string>{"both"}));
  }
  engine::default_logger().warning("outer again");
  EXPECT_EQ(outer.texts(), (std::vector<std::string>{"both", "outer again"}));
  EXPECT_EQ(engine::log_type_name(LogType::Warning), "warning");
}

}  // namespace
