#include "engine/backend/text_measure_ttf.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/font_set.h"
#include "engine/backend/text_measure_ft.h"

namespace {

using skimlark::backend::FontSet;

// The size SDL_ttf renders `text` at, as the window draws labels.
skimlark::TextSize Rendered(FontSet& fonts, const std::string& text, float font_size, bool bold) {
  TTF_Font* font = fonts.font(fonts.face_for(text, font_size, bold), static_cast<int>(font_size));
  SDL_Surface* surface = FontSet::render(font, text);
  skimlark::TextSize size{static_cast<float>(surface->w), static_cast<float>(surface->h)};
  SDL_FreeSurface(surface);
  return size;
}

// Both measurers, the window's on its font library and the text library's on FreeType and
// HarfBuzz alone, give the size the window renders each text at.
TEST(TextMeasurers, MeasureWhatTheWindowRenders) {
  skimlark::backend::Fonts paths;
  if (!std::filesystem::exists(paths.body_dir + "/DejaVuSans.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core is missing";
  ASSERT_EQ(TTF_Init(), 0);  // for the font sets below, while measurers come and go
  skimlark::backend::Fonts no_display = paths;
  no_display.display = paths.body_dir + "/no such font.ttf";
  struct Case {
    std::string text;
    float size;
    const char* font;
  } cases[] = {
      {"Play again", 28, ""},
      {"Tap the screen or press space\nto kick the ball", 22, ""},
      {"Skimlark", 64, ""},        // a title: the display face
      {"Highscore 1234", 30, ""},  // a number: the display face
      {"Доброе утро", 40, ""},     // a title the display face lacks letters of
      {"Bold caption", 20, "Bold"},
      {"مرحبا أيها اللاعب!", 30, "Bold"},   // shaped right to left
      {"שלום שחקן!\n1234 מטבעות", 24, ""},  // a number inside a right-to-left line
      {"Ab\n\nC", 18, ""},                  // an empty line
  };
  for (const skimlark::backend::Fonts& fonts : {paths, no_display}) {
    std::unique_ptr<skimlark::TextMeasurer> window = skimlark::backend::make_ttf_text_measurer(fonts);
    std::unique_ptr<skimlark::TextMeasurer> own = skimlark::backend::make_ft_text_measurer(fonts);
    ASSERT_TRUE(window && own);
    FontSet drawn(fonts);  // the measurer keeps the font library running
    for (const Case& c : cases) {
      skimlark::TextSize expected = Rendered(drawn, c.text, c.size, std::string(c.font) == "Bold");
      for (skimlark::TextMeasurer* measurer : {window.get(), own.get()}) {
        skimlark::TextSize measured = measurer->measure(c.text, c.font, c.size, 1.0f);
        EXPECT_EQ(measured.width, expected.width) << c.text << " (" << fonts.display << ")";
        EXPECT_EQ(measured.height, expected.height) << c.text << " (" << fonts.display << ")";
      }
    }
    // The object's scale makes the text larger, as the window draws it.
    EXPECT_GT(own->measure("Play", "", 20, 2.0f).width, 1.8f * own->measure("Play", "", 20, 1.0f).width);
    EXPECT_EQ(own->measure("", "", 20, 1.0f).width, 0.0f);
  }
  // Without the display face, titles are drawn and measured in the bold face, at every size.
  {
    FontSet drawn(no_display);
    for (int size : {24, 30, 30, 64})
      EXPECT_EQ(drawn.font(FontSet::Face::Display, size), drawn.font(FontSet::Face::Bold, size));
  }
  // Without the body face nothing can be measured.
  skimlark::backend::Fonts none;
  none.body_dir = "/no such folder";
  EXPECT_FALSE(skimlark::backend::make_ft_text_measurer(none));
  TTF_Quit();
}

}  // namespace

// Drawing with shaping: Arabic letters join, Hebrew reads from the right, and left-to-right text
// is drawn exactly as the font library draws it.
class TtfShaping : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(paths_.body_dir + "/DejaVuSans.ttf"))
      GTEST_SKIP() << "fonts-dejavu-core is missing";
    ASSERT_EQ(TTF_Init(), 0);
    fonts_ = std::make_unique<FontSet>(paths_);
    font_ = fonts_->font(FontSet::Face::Body, 40);
    ASSERT_TRUE(font_);
  }
  void TearDown() override {
    if (!fonts_) return;
    fonts_.reset();
    TTF_Quit();
  }

  // Each pixel's alpha, row by row, of `text` drawn as the window draws it (or, when `plain`, as
  // the font library draws it unshaped and left to right).
  struct Ink {
    int w = 0, h = 0;
    std::vector<std::uint8_t> alpha;
    bool column_inked(int x) const {
      for (int y = 0; y < h; ++y)
        if (alpha[static_cast<std::size_t>(y * w + x)] > 64) return true;
      return false;
    }
  };
  Ink Draw(const std::string& text, bool plain = false) {
    SDL_Surface* s = plain ? TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255})
                           : FontSet::render(font_, text);
    EXPECT_TRUE(s);
    Ink ink{s->w, s->h, {}};
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        Uint32 pixel = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
        ink.alpha.push_back(a);
      }
    SDL_FreeSurface(s);
    return ink;
  }

  skimlark::backend::Fonts paths_;
  std::unique_ptr<FontSet> fonts_;
  TTF_Font* font_ = nullptr;
};

TEST_F(TtfShaping, ArabicLettersJoin) {
  const std::string word = "مرحبا";
  const std::string letters[] = {"م", "ر", "ح", "ب", "ا"};
  int isolated = 0;  // the letters side by side, each in its isolated form
  for (const std::string& letter : letters) isolated += Draw(letter).w;
  const Ink shaped = Draw(word);
  EXPECT_LT(shaped.w, isolated);
  EXPECT_NE(shaped.alpha, Draw(word, true).alpha);
  EXPECT_EQ(FontSet::line_width(font_, word), shaped.w);
}

TEST_F(TtfShaping, HebrewReadsFromTheRight) {
  // שלום: its first letter, the widest, is at the right; without shaping it is at the left.
  const Ink shin = Draw("ש"), word = Draw("שלום"), plain = Draw("שלום", true);
  ASSERT_EQ(word.w, plain.w);
  auto starts_with_shin = [&](const Ink& ink, int from) {
    for (int y = 0; y < ink.h; ++y)
      for (int x = 0; x < shin.w; ++x)
        if (std::abs(ink.alpha[static_cast<std::size_t>(y * ink.w + from + x)] -
                     shin.alpha[static_cast<std::size_t>(y * shin.w + x)]) > 8)
          return false;
    return true;
  };
  EXPECT_TRUE(starts_with_shin(word, word.w - shin.w));
  EXPECT_FALSE(starts_with_shin(word, 0));
  EXPECT_TRUE(starts_with_shin(plain, 0));
}

TEST_F(TtfShaping, NumbersAndLatinKeepTheirOrderAndLeftToRightTextIsUntouched) {
  // In a right-to-left line that starts with "12", the number is at the right and still reads 1
  // then 2: the line's right end is the number as it is drawn alone.
  const Ink number = Draw("12"), line = Draw("12 שלום");
  bool same = true;
  for (int y = 0; y < number.h; ++y)
    for (int x = 0; x < number.w; ++x)
      same = same && line.alpha[static_cast<std::size_t>(y * line.w + line.w - number.w + x)] ==
                         number.alpha[static_cast<std::size_t>(y * number.w + x)];
  EXPECT_TRUE(same);
  // Left-to-right text is the font library's own drawing, before and after a shaped one.
  SDL_Surface* own =
      TTF_RenderUTF8_Blended_Wrapped(font_, "Play again\nVolume", SDL_Color{255, 255, 255, 255}, 0);
  ASSERT_TRUE(own);
  const Ink before = Draw("Play again\nVolume");
  Draw("مرحبا");
  const Ink after = Draw("Play again\nVolume");
  EXPECT_EQ(before.w, own->w);
  EXPECT_EQ(before.h, own->h);
  EXPECT_EQ(before.alpha, after.alpha);
  SDL_FreeSurface(own);
}
