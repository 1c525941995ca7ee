#pragma once

// Plays the scene's audio sources through SDL2_mixer, with clips synthesised at start-up.
// Without a sound device it runs silently: sources still start and finish.

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skimlark {
class AudioSource;
class Scene;
}  // namespace skimlark

namespace skimlark::backend {

class Audio {
 public:
  /// Opens the sound device and makes the clips; on failure stays silent (one info line).
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /// Starts, stops and finishes sounds as the scene's sources asked since the last call.
  void update(Scene& scene);
  /// Holds every sound where it is (a minimised window), or lets them go on.
  void pause(bool paused);

 private:
  struct Channel {
    const AudioSource* owner = nullptr;
    std::uint64_t seen = 0;  // the update that last saw the owner
  };
  bool open_ = false;
  std::uint64_t update_ = 0;
  std::map<std::string, Mix_Chunk*, std::less<>> clips_;
  std::vector<Channel> channels_;
};

}  // namespace skimlark::backend
