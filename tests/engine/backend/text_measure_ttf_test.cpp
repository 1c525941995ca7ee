#include "engine/backend/text_measure_ttf.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/backend/font_set.h"

namespace {

using engine::backend::FontSet;

// The size SDL_ttf renders `text` at, as the window draws labels.
engine::TextSize Rendered(FontSet& fonts, const std::string& text, float font_size, bool bold) {
  TTF_Font* font = fonts.font(fonts.face_for(text, font_size, bold), static_cast<int>(font_size));
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  engine::TextSize size{static_cast<float>(surface->w), static_cast<float>(surface->h)};
  SDL_FreeSurface(surface);
  return size;
}

TEST(TtfTextMeasurer, MeasuresWhatTheWindowRenders) {
  engine::backend::Fonts paths;
  if (!std::filesystem::exists(paths.body_dir + "/DejaVuSans.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core is missing";
  std::unique_ptr<engine::TextMeasurer> measurer = engine::backend::make_ttf_text_measurer(paths);
  ASSERT_TRUE(measurer);
  FontSet fonts(paths);  // the measurer keeps the font library running
  struct Case {
    std::string text;
    float size;
    const char* font;
  } cases[] = {
      {"Play again", 28, ""},       {"Tap the screen or press space\nto kick the ball", 22, ""},
      {"Skimlark", 64, ""},        // a title: the display face
      {"Highscore 1234", 30, ""},  // a number: the display face
      {"Доброе утро", 40, ""},     // a title the display face lacks letters of
      {"Bold caption", 20, "Bold"},
  };
  for (const Case& c : cases) {
    engine::TextSize expected = Rendered(fonts, c.text, c.size, std::string(c.font) == "Bold");
    engine::TextSize measured = measurer->measure(c.text, c.font, c.size, 1.0f);
    EXPECT_EQ(measured.width, expected.width) << c.text;
    EXPECT_EQ(measured.height, expected.height) << c.text;
  }
  // The object's scale makes the text larger, as the window draws it.
  EXPECT_GT(measurer->measure("Play", "", 20, 2.0f).width,
            1.8f * measurer->measure("Play", "", 20, 1.0f).width);
  EXPECT_EQ(measurer->measure("", "", 20, 1.0f).width, 0.0f);
}

}  // namespace
