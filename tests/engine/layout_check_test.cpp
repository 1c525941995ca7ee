/*
 * Checks the search for layout faults in a scene's widgets: text too big for its button or image,
 * widgets past the canvas edge, and unrelated widgets that overlap. A measurer with fixed
 * character widths stands in for real fonts, so each expected amount can be worked out by hand.
 * The fixture builds labels and buttons, lays the scene out and runs the check, and Summary turns
 * the problems into short strings to compare. The last test reaches the same check through a
 * runner command, whose result appears in the next dump.
 */
#include "engine/internal/layout_check.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>

#include "engine/runner.h"
#include "engine/runner_layout.h"
#include "engine/scene.h"
#include "engine/text_measure.h"
#include "engine/widgets.h"

namespace {

using skimlark::LayoutProblem;
using Kind = skimlark::LayoutProblem::Kind;

// Every character 10 pixels wide (the bold face 12), each line as tall as the size.
class FixedMeasurer : public skimlark::TextMeasurer {
 public:
  // The width is that of the longest line, and the height is the number of lines times the scaled
  // size. Empty text still counts as one line, with width 0. The widths ignore size and scale, so
  // only heights change with them.
  skimlark::TextSize measure(std::string_view text, std::string_view font, float font_size,
                             float scale) override {
    const float size = font_size * scale;
    float width = 0, line = 0, lines = 1;
    for (unsigned char c : text) {
      if (c == '\n') {
        ++lines;
        line = 0;
      } else if ((c & 0xC0) != 0x80) {
        line += font == "Bold" ? 12.0f : 10.0f;
      }
      width = std::max(width, line);
    }
    return {width, lines * size};
  }
};

class LayoutCheck : public ::testing::Test {
 protected:
  // A label at interface point (x, y) (canvas centre, y up), on `parent` when given.
  skimlark::Object& AddLabel(const char* name, float x, float y, std::string text,
                             skimlark::Object* parent = nullptr) {
    skimlark::Object& object = scene.create_object(name, parent);
    object.transform().local_position = {x, y, 0};
    auto& label = object.add_component<skimlark::Label>();
    label.text = std::move(text);
    label.font_size = 20;
    return object;
  }
  skimlark::Object& AddButton(const char* name, float x, float y, float w, float h,
                              skimlark::Object* parent = nullptr) {
    skimlark::Object& object = scene.create_object(name, parent);
    object.transform().local_position = {x, y, 0};
    object.add_component<skimlark::Button>().size = {w, h, 0};
    return object;
  }
  // Lays the scene out afresh on each call, so changes made to widgets beforehand are seen.
  std::vector<LayoutProblem> Check() {
    return skimlark::check_layout(scene, skimlark::Layout::of(scene), measurer);
  }

  skimlark::Scene scene;
  FixedMeasurer measurer;
};

// Kind, path and amount of each problem, for comparing lists at a glance.
std::vector<std::string> Summary(const std::vector<LayoutProblem>& problems) {
  std::vector<std::string> out;
  for (const LayoutProblem& p : problems) {
    std::ostringstream line;
    line << skimlark::layout_problem_kind_name(p.kind) << " " << p.path << " " << p.amount;
    // Overlap is the kind here that names a second widget; for the others this stays empty and the
    // line ends at the amount.
    if (!p.other.empty()) line << " with " << p.other;
    out.push_back(line.str());
  }
  return out;
}

TEST_F(LayoutCheck, ATextWiderThanItsButton) {
  skimlark::Object& button = AddButton("Play", 0, 0, 100, 40);
  // 13 characters at 10 px make 130, which is 30 more than the button's 100.
  button.add_component<skimlark::Label>().text = "Play the game";  // 130 px
  EXPECT_EQ(Summary(Check()), std::vector<std::string>{"too-wide Play 30"});
}

TEST_F(LayoutCheck, ATextTallerThanTheButtonItCaptionsFromAChild) {
  skimlark::Object& button = AddButton("Store", 0, 0, 200, 30);
  // The caption sits on a child without a button of its own, so it is held against its parent's:
  // 40 px of text in 30 leaves 10 over.
  AddLabel("Caption", 0, 0, "Two\nlines", &button);  // 40 px tall
  EXPECT_EQ(Summary(Check()), std::vector<std::string>{"too-tall Store/Caption 10"});
}

TEST_F(LayoutCheck, ABoldRichTextWiderThanItsImage) {
  skimlark::Object& object = scene.create_object("Banner");
  object.add_component<skimlark::Image>().size = {100, 40, 0};
  auto& rich = object.add_component<skimlark::RichLabel>();
  rich.text = "123456789";  // 9 x 12 = 108 px in bold, 90 px regular
  rich.font.name = "Bold";
  rich.font_size = 20;
  EXPECT_EQ(Summary(Check()), std::vector<std::string>{"too-wide Banner 8"});
}

TEST_F(LayoutCheck, TextsAndButtonsOffTheCanvas) {
  // The canvas is 540 px wide, so its right edge is at x 270. The text runs from 210 to 310, which
  // is 40 past it.
  AddLabel("Right", 260, 0, "0123456789");  // 100 px wide, centred 10 px from the edge
  AddButton("Bottom", 0, -470, 100, 40);    // 10 px past the bottom of the 960 px canvas
  // At 1200 px tall on a canvas of 960 it sticks out 120 at the top and 120 at the bottom; the
  // amount is the excess on one side, not the sum of 240.
  AddLabel("Scaled", -200, 0, "xy").transform().local_scale = {1, 60, 1};  // 1200 px tall
  EXPECT_EQ(Summary(Check()), (std::vector<std::string>{"off-canvas Right 40", "off-canvas Bottom 10",
                                                        "off-canvas Scaled 120"}));
}

TEST_F(LayoutCheck, OverlapsOnlyBetweenUnrelatedTexts) {
  skimlark::Object& first = AddButton("First", 0, 100, 200, 60);
  AddLabel("Caption", 0, 0, "Caption", &first);  // on its button: laid there on purpose
  // The first button covers y 70 to 130 and this one 20 to 80. They share an area 200 wide and 10
  // tall, and the amount is the smaller of the two. The problem is listed under the later widget,
  // with the earlier one as the other.
  AddButton("Second", 0, 50, 200, 60);           // 10 px into the first
  AddLabel("Note", 0, 100, "Note");              // on the first, but not its caption
  EXPECT_EQ(Summary(Check()),
            (std::vector<std::string>{"overlap Second 10 with First", "overlap Note 20 with First",
                                      "overlap Note 20 with First/Caption"}));
}

TEST_F(LayoutCheck, HiddenAndFittingWidgetsAreFine) {
  skimlark::Object& button = AddButton("Play", 0, 0, 200, 60);
  button.add_component<skimlark::Label>().text = "Play";
  // Placed right on the button, so it would be reported as an overlap if inactive objects were
  // counted. The empty label below tests the same for text that draws nothing.
  AddLabel("Hidden", 0, 0, "over the button").set_active(false);
  AddLabel("Empty", 0, 0, "");
  AddLabel("Far", 0, 300, "Title");
  EXPECT_TRUE(Check().empty());
}

TEST(RunnerLayout, CheckLayoutFillsTheNextDumpOnceAndNeedsAMeasurer) {
  skimlark::Scene scene;
  skimlark::Object& button = scene.create_object("Play");
  button.add_component<skimlark::Button>().size = {50, 40, 0};
  button.add_component<skimlark::Label>().text = "Play the game";
  skimlark::Runner runner(scene, 60);
  skimlark::add_layout_commands(runner);
  std::ostringstream out;

  // run_line returns an empty string on success and a message otherwise. With no factory there is
  // nothing to measure text with, so the command has to say so.
  skimlark::set_text_measurer_factory(nullptr);
  EXPECT_NE(runner.run_line("check-layout", out).find("fonts"), std::string::npos);
  skimlark::set_text_measurer_factory(
      []() -> std::unique_ptr<skimlark::TextMeasurer> { return std::make_unique<FixedMeasurer>(); });
  EXPECT_EQ(runner.run_line("check-layout", out), "");
  EXPECT_EQ(runner.run_line("check-layout now", out), "check-layout takes nothing after it");
  nlohmann::ordered_json dump = runner.dump();
  // The refused line above neither cancels the check already asked for nor adds a second result.
  ASSERT_EQ(dump["layout"].size(), 1u);
  // The text is 130 px wide on a 50 px button, hence 80. Centred on the 540 by 960 canvas, it
  // starts at 270 - 65 = 205 and 480 - 16 = 464.
  EXPECT_EQ(
      dump["layout"][0].dump(),
      R"({"path":"Play","kind":"too-wide","text":"Play the game","amount":80.0,"rect":[205.0,464.0,130.0,32.0]})");
  // The earlier dump used up the request, so this one has an empty list until the command is given
  // again.
  EXPECT_TRUE(runner.dump()["layout"].empty());
  // The factory is set outside the runner and outlives it, so it is cleared to keep the fixed
  // widths out of later tests.
  skimlark::set_text_measurer_factory(nullptr);
}

}  // namespace
