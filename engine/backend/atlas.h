#pragma once

// One texture that the painter's pictures share (texts as the font library draws them, the
// looks drawn once), so that a frame's shapes and pictures are one batch of triangles: shapes
// take their colour from a white block in its corner, pictures show their own place in it.
// Places are handed out in shelves and never given back one by one; when it fills up, the whole
// texture is started over (clear), and what is shown next is drawn into it again.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace skimlark::backend {

class Atlas {
 public:
  /// The side of the texture in pixels (less where the renderer cannot make one that big).
  static constexpr int kSide = 2048;

  /// Made for `renderer`; texture() is null when it cannot make one.
  explicit Atlas(SDL_Renderer* renderer);
  ~Atlas();
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  SDL_Texture* texture() const { return texture_; }
  int side() const { return side_; }

  /// A free place of `w` x `h` pixels, a clear pixel apart from every other; none when the
  /// texture has no room left for it (or no texture).
  std::optional<SDL_Rect> place(int w, int h);
  /// Copies `surface` (any format) to the top-left of `place`, the rest of the place cleared.
  /// Returns false on failure.
  bool upload(const SDL_Rect& place, SDL_Surface* surface);
  /// Sets every pixel of `place` to `color`.
  bool fill(const SDL_Rect& place, SDL_Color color);
  /// Forgets every place; generation() changes, which tells the places' owners to draw again.
  void clear();
  std::uint64_t generation() const { return generation_; }
  /// The share of the texture's rows taken, 0 to 1.
  float used() const { return static_cast<float>(top_) / static_cast<float>(side_); }
  /// Counts uploads and drawings into the texture, to tell a frame whose pictures changed.
  std::uint64_t writes() const { return writes_; }
  void note_write() { ++writes_; }

  /// Texture coordinates of the white block's middle, and of a place.
  SDL_FPoint white() const { return white_; }
  SDL_FRect uv(const SDL_Rect& r) const;

 private:
  struct Shelf {
    int y, h, x;
  };
  void make_white();
  SDL_Texture* texture_ = nullptr;
  int side_ = kSide;
  std::vector<Shelf> shelves_;
  int top_ = 0;  // the first row below every shelf
  std::uint64_t generation_ = 0, writes_ = 0;
  SDL_FPoint white_{0, 0};
};

}  // namespace skimlark::backend
