/*
 * Makes the game's sounds from arithmetic instead of files. A clip name selects a series of tones,
 * which are appended one after another as floats and then turned into 16-bit samples; a separate
 * step wraps such samples in a WAV header. The same name gives the same samples each time.
 */
#include "engine/backend/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skimlark::backend {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Appends a tone whose frequency glides from `f0` to `f1` over `seconds`, shaped by a short
// attack and an exponential decay (`decay` per second), mixed with `noise` of white noise.
void tone(std::vector<float>& out, float f0, float f1, float seconds, float decay, float volume,
          float noise = 0.0f, bool square = false) {
  const int n = static_cast<int>(seconds * kSampleRate);
  float phase = 0.0f;
  // A fixed seed makes the noise of a clip the same on every call.
  std::uint32_t seed = 12345;
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float f = f0 + (f1 - f0) * (static_cast<float>(i) / static_cast<float>(n));
    // Adds up the phase sample by sample, so the wave stays continuous while the frequency glides.
    phase += kTwoPi * f / kSampleRate;
    float wave = std::sin(phase);
    if (square) wave = wave >= 0 ? 0.6f : -0.6f;
    seed = seed * 1664525u + 1013904223u;
    float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    // Fades in over 5 ms and out over the last 10 ms, so that tones start and end near silence and
    // can be joined without clicks.
    float attack = std::min(1.0f, t / 0.005f);
    float release = std::min(1.0f, static_cast<float>(n - i) / (0.01f * kSampleRate));
    float envelope = attack * release * std::exp(-decay * t);
    out.push_back(volume * envelope * (wave * (1.0f - noise) + white * noise));
  }
}

// A four-bar loop of soft triangle-ish notes; each note fades out, so the loop joins cleanly.
void melody(std::vector<float>& out) {
  // Semitones above A3 (220 Hz): a pentatonic tune.
  const int notes[] = {3, 7, 10, 7, 12, 10, 7, 5, 3, 5, 7, 10, 7, 5, 3, 0};
  for (int note : notes) {
    // Twelve semitones double the frequency: note 0 is 220 Hz and note 12 is 440 Hz. Sixteen notes
    // of a quarter second make a loop of 4 seconds.
    float f = 220.0f * std::pow(2.0f, static_cast<float>(note) / 12.0f);
    tone(out, f, f, 0.25f, 6.0f, 0.22f);
  }
}

}  // namespace

// An unknown name matches no branch and gives an empty clip, not an error.
std::vector<std::int16_t> synthesize_clip(std::string_view name) {
  std::vector<float> wave;
  if (name == "jump") {
    tone(wave, 420.0f, 880.0f, 0.12f, 12.0f, 0.5f);
  } else if (name == "coin") {
    tone(wave, 988.0f, 988.0f, 0.07f, 4.0f, 0.45f);
    tone(wave, 1319.0f, 1319.0f, 0.3f, 9.0f, 0.45f);
  } else if (name == "hit") {
    tone(wave, 140.0f, 45.0f, 0.22f, 14.0f, 0.8f, 0.35f);
  } else if (name == "dead") {
    tone(wave, 130.0f, 70.0f, 0.7f, 3.0f, 0.45f, 0.0f, true);
  } else if (name == "music") {
    melody(wave);
  }
  std::vector<std::int16_t> samples;
  samples.reserve(wave.size());
  // Clamped before the cast, because a value outside the 16-bit range would not convert properly.
  for (float s : wave) samples.push_back(static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  return samples;
}

std::string wav_bytes(const std::vector<std::int16_t>& samples) {
  // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [](std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so it is the 44 byte header less 8, plus the
  // data: 100 samples are 200 bytes and give 236.
  u32(out, 36 + data_size);
  out += "WAVEfmt ";
  u32(out, 16);
  u16(out, 1);  // PCM
  u16(out, 1);  // mono
  u32(out, kSampleRate);
  u32(out, kSampleRate * 2);
  u16(out, 2);
  u16(out, 16);
  out += "data";
  u32(out, data_size);
  for (std::int16_t s : samples) u16(out, static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace skimlark::backend
