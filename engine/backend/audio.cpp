#include "engine/backend/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/backend/synth.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace skimlark::backend {

namespace {

constexpr int kChannels = 16;
constexpr const char* kClipNames[] = {"jump", "coin", "hit", "dead", "music"};

// Whether there is anything to play sound on: a driver asked for by name, a sound server's
// socket, or an ALSA playback device. Without any, SDL's ALSA driver would fill the terminal with
// its library's errors before it fails, so the audio is not opened at all.
bool sound_device_present() {
#ifdef __EMSCRIPTEN__
  return true;  // the browser's audio
#else
  namespace fs = std::filesystem;
  std::error_code ignored;
  if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver) return true;
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (fs::exists(fs::path(runtime) / socket, ignored)) return true;
  }
  // ALSA names its playback devices pcmC<card>D<device>p.
  for (const fs::directory_entry& entry : fs::directory_iterator("/dev/snd", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with('p')) return true;
  }
  return false;
#endif
}

}  // namespace

Audio::Audio() {
  if (!sound_device_present()) {
    default_logger().info(
        "no sound device (no sound server and no playback device in /dev/snd); playing silently");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    default_logger().info(std::string("no sound device (") + SDL_GetError() + "); playing silently");
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  channels_.resize(kChannels);
  for (const char* name : kClipNames) {
    std::string wav = wav_bytes(synthesize_clip(name));
    // SDL converts the clip to the device's format while loading it.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (chunk) clips_.emplace(name, chunk);
  }
}

Audio::~Audio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
}

void Audio::update(Scene& scene) {
  ++update_;
  scene.for_each_component([&](Component& c) {
    auto* source = dynamic_cast<AudioSource*>(&c);
    if (!source) return;
    auto owned = std::find_if(channels_.begin(), channels_.end(),
                              [&](const Channel& ch) { return ch.owner == source; });
    // Stamped before any early return, so that a source still in the scene is not taken for a
    // vanished one below.
    if (owned != channels_.end()) owned->seen = update_;
    const int channel = owned == channels_.end() ? -1 : static_cast<int>(owned - channels_.begin());

    if (source->plays_requested > 0) {
      // Several requests since the last update collapse into one start.
      source->plays_requested = 0;
      if (!source->is_playing()) return;  // stopped again before it could start
      auto clip = clips_.find(std::string_view(source->clip.name));
      if (!open_ || clip == clips_.end()) {
        // Nothing to hear: a one-shot is over at once, a loop plays on until stopped.
        if (!source->loop) source->mark_finished();
        return;
      }
      // A restart cuts off the source's earlier sound, which also frees its channel for the search
      // below.
      if (channel >= 0) Mix_HaltChannel(channel);
      // Channel -1 asks for the first free one, and the call fails when all are busy. A loop count
      // of -1 repeats endlessly, 0 plays once.
      int played = Mix_PlayChannel(-1, clip->second, source->loop ? -1 : 0);
      if (played < 0) {
        if (!source->loop) source->mark_finished();
        return;
      }
      // Keeps one slot per source: restarted from channel 5 while 2 is free, it moves to 2 and
      // slot 5 is cleared.
      if (played != channel && channel >= 0) channels_[channel].owner = nullptr;
      // The volume is applied when a sound starts; 0.5 of the mixer's maximum of 128 gives 64.
      Mix_Volume(played, static_cast<int>(std::clamp(source->volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
      channels_[played] = Channel{source, update_};
      return;
    }
    if (channel < 0) return;
    if (!source->is_playing()) {
      Mix_HaltChannel(channel);
      channels_[channel].owner = nullptr;
    } else if (!Mix_Playing(channel)) {
      // The sound ran out by itself. A paused channel still counts as playing, so pause() finishes
      // no source.
      source->mark_finished();
      channels_[channel].owner = nullptr;
    }
  });
  // Sources that went away take their sounds with them.
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    // The owner may already be destroyed here, so its pointer is only tested, never followed.
    if (channels_[i].owner && channels_[i].seen != update_) {
      Mix_HaltChannel(static_cast<int>(i));
      channels_[i].owner = nullptr;
    }
  }
}

void Audio::pause(bool paused) {
  if (!open_) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

}  // namespace skimlark::backend
