/*
 * Works out how a label's text is split, ordered and sized, leaving shaping and drawing to the
 * caller. Text arrives as UTF-8; visual_runs converts a line to UTF-16 because ICU's bidi code
 * works on that, then turns each run back into UTF-8. The text functions keep nothing between
 * calls, while FontFiles holds every file it was asked for.
 */
#include "engine/backend/text_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

namespace skimlark::backend {

namespace {

// Titles are at least this tall; shorter texts with a digit are numbers. Both take the display face.
constexpr float kTitleSize = 36.0f;
// Counted in UTF-8 bytes, so accented or non-Latin letters use it up faster.
constexpr std::size_t kNumberLength = 24;

}  // namespace

// Digits have direction classes of their own, so a line of Arabic digits alone gives false.
bool has_right_to_left(std::string_view text) {
  bool found = false;
  for_each_code_point(text, [&](std::uint32_t cp) {
    const auto direction = u_charDirection(static_cast<UChar32>(cp));
    found = found || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
  });
  return found;
}

std::vector<TextRun> visual_runs(std::string_view line) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // With no buffer this call only measures: it sets length and reports an overflow, so status must
  // be cleared before the real conversion, since ICU functions do nothing when handed a failed
  // status.
  u_strFromUTF8WithSub(nullptr, 0, &length, line.data(), static_cast<int32_t>(line.size()), 0xfffd, nullptr,
                       &status);
  std::u16string utf16(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(utf16.data(), length, &length, line.data(), static_cast<int32_t>(line.size()), 0xfffd,
                       nullptr, &status);
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), &ubidi_close);
  // The bidi object refers to utf16 without copying it, so the string must stay unchanged until
  // the last run is read.
  if (U_SUCCESS(status)) ubidi_setPara(bidi.get(), utf16.data(), length, UBIDI_DEFAULT_LTR, nullptr, &status);
  const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
  if (U_FAILURE(status)) return {TextRun{std::string(line), false, "Zzzz"}};
  std::vector<TextRun> runs;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0, size = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), i, &start, &size);
    TextRun run{{}, direction == UBIDI_RTL, "Zzzz"};
    // The run's script is that of its first letter that has one.
    for (int32_t k = start; k < start + size;) {
      UChar32 cp;
      U16_NEXT(utf16.data(), k, start + size, cp);
      UErrorCode script_status = U_ZERO_ERROR;
      const UScriptCode script = uscript_getScript(cp, &script_status);
      // Spaces, digits and punctuation are common to many scripts and settle nothing; a run of
      // "12" keeps "Zzzz".
      if (U_SUCCESS(script_status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
        run.script = uscript_getShortName(script);
        break;
      }
    }
    int32_t bytes = 0;
    UErrorCode utf8_status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &bytes, utf16.data() + start, size, &utf8_status);
    run.text.resize(static_cast<std::size_t>(bytes));
    utf8_status = U_ZERO_ERROR;
    // The buffer has no room for a terminator; ICU answers that with a warning, which U_SUCCESS
    // accepts.
    u_strToUTF8(run.text.data(), bytes, &bytes, utf16.data() + start, size, &utf8_status);
    if (U_SUCCESS(utf8_status) && !run.text.empty()) runs.push_back(std::move(run));
  }
  return runs;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    // Empty text gives one empty line and "a\n" gives "a" and "", so the result is never empty.
    lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

bool wants_display_face(std::string_view text, float font_size) {
  const bool title = font_size >= kTitleSize;
  const bool number = text.size() <= kNumberLength && text.find('\n') == std::string_view::npos &&
                      std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  return title || number;
}

int text_pixel_size(float font_size, float scale) {
  // Rounded first, then limited: 18 at scale 1.5 gives 27, while 2 at scale 1 gives 4.
  return std::clamp(static_cast<int>(std::lround(font_size * scale)), 4, 400);
}

const std::vector<unsigned char>* FontFiles::get(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    std::vector<unsigned char> data;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
      unsigned char chunk[1 << 16];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
      const bool failed = std::ferror(in) != 0;
      std::fclose(in);
      if (failed) data.clear();
    }
    it = files_.emplace(path, std::move(data)).first;
  }
  // An empty entry records a failed read, which is not tried again. Map entries stay put as others
  // are added, so returned pointers remain valid.
  return it->second.empty() ? nullptr : &it->second;
}

}  // namespace skimlark::backend
