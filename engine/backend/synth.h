#pragma once

// The game's sounds, synthesised as 16-bit mono PCM at start-up: no binary assets.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skimlark::backend {

inline constexpr int kSampleRate = 22050;

/// The samples of clip `name` ("jump", "coin", "hit", "dead", "music"); empty for an unknown name.
std::vector<std::int16_t> synthesize_clip(std::string_view name);

/// `samples` wrapped as a RIFF WAVE file in memory (16-bit mono at kSampleRate).
std::string wav_bytes(const std::vector<std::int16_t>& samples);

}  // namespace skimlark::backend
