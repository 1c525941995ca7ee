/*
 * Checks synthesized clips by length, loudness and quiet ends, then the byte layout of a small WAV
 * made from three samples.
 */
#include "engine/backend/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using skimlark::backend::kSampleRate;
using skimlark::backend::synthesize_clip;

TEST(Synth, EveryGameClipIsAudibleAndShort) {
  struct Case {
    const char* name;
    double max_seconds;
  };
  const Case cases[] = {{"jump", 0.3}, {"coin", 0.5}, {"hit", 0.5}, {"dead", 1.0}, {"music", 8.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto samples = synthesize_clip(c.name);
    // An empty clip must stop the test here, since front() and back() below need at least one
    // sample.
    ASSERT_FALSE(samples.empty());
    EXPECT_LE(static_cast<double>(samples.size()) / kSampleRate, c.max_seconds);
    int peak = 0;
    for (auto s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000);
    // Fades in and out: no click where a one-shot starts or a loop joins.
    EXPECT_LT(std::abs(samples.front()), 500);
    EXPECT_LT(std::abs(samples.back()), 500);
  }
  EXPECT_TRUE(synthesize_clip("unknown").empty());
}

TEST(Synth, WavHeaderDescribesTheSamples) {
  std::string wav = skimlark::backend::wav_bytes({1, -1, 2});
  // A 44-byte header, then two bytes per sample: 3 samples make 6, the size whose low byte is at
  // offset 40.
  ASSERT_EQ(wav.size(), 44u + 6u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(static_cast<unsigned char>(wav[40]), 6u);
}

}  // namespace
