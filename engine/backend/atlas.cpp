/*
 * Packs pictures into one render-target texture. A caller asks place() for a rectangle, writes it
 * with upload() or fill(), and draws with the coordinates uv() derives from it. Rectangles are
 * plain values, so one kept across clear() can overlap a newer one; its holder has to compare
 * generation(). Without a texture, place() gives none and both writers return false.
 */
#include "engine/backend/atlas.h"

#include <algorithm>
#include <vector>

namespace skimlark::backend {

namespace {

constexpr int kGap = 1;    // clear pixels between places, so that no picture bleeds into the next
constexpr int kWhite = 4;  // the white block's side

}  // namespace

Atlas::Atlas(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
    side_ = std::min({kSide, info.max_texture_width, info.max_texture_height});
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, side_, side_);
  if (!texture_) return;
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  // A new texture holds whatever memory it was given: clear once, then each place as it is used.
  SDL_Texture* target = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, texture_);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  // Put back the caller's target, or its later drawing would land in the atlas.
  SDL_SetRenderTarget(renderer, target);
  make_white();
}

Atlas::~Atlas() {
  if (texture_) SDL_DestroyTexture(texture_);
}

void Atlas::make_white() {
  const std::optional<SDL_Rect> at = place(kWhite, kWhite);
  if (!at) return;
  const std::vector<Uint32> white(kWhite * kWhite, 0xffffffffu);
  SDL_UpdateTexture(texture_, &*at, white.data(), kWhite * 4);
  const float side = static_cast<float>(side_);
  // The middle lies two pixels from each edge, so linear filtering still reads only white. With
  // the block at 0,0 and a side of 2048, both coordinates are 2/2048.
  white_ = {(static_cast<float>(at->x) + kWhite * 0.5f) / side,
            (static_cast<float>(at->y) + kWhite * 0.5f) / side};
  ++writes_;
}

std::optional<SDL_Rect> Atlas::place(int w, int h) {
  if (!texture_ || w <= 0 || h <= 0 || w + kGap > side_ || h + kGap > side_) return std::nullopt;
  // The lowest shelf it fits on without wasting more than a third of the shelf's height.
  Shelf* best = nullptr;
  // For h = 30 this accepts shelves 30 to 44 high (30 + 10 + 4) and takes the lowest; the added 4
  // lets very small pictures share shelves too.
  for (Shelf& s : shelves_)
    if (s.h >= h && s.h <= h + h / 3 + 4 && s.x + w + kGap <= side_ && (!best || s.h < best->h)) best = &s;
  if (!best) {
    if (top_ + h + kGap > side_) return std::nullopt;
    shelves_.push_back({top_, h, 0});
    top_ += h + kGap;
    // Taken after push_back, which may move the shelves in memory.
    best = &shelves_.back();
  }
  const SDL_Rect r{best->x, best->y, w, h};
  best->x += w + kGap;
  return r;
}

bool Atlas::upload(const SDL_Rect& place, SDL_Surface* surface) {
  if (!texture_ || !surface || surface->w > place.w || surface->h > place.h) return false;
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, place.w, place.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!pixels) return false;
  SDL_FillRect(pixels, nullptr, 0);
  // Copies alpha as it is instead of blending onto the clear pixels; the caller's surface keeps
  // this mode afterwards.
  SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
  SDL_Rect to{0, 0, surface->w, surface->h};
  const bool ok = SDL_BlitSurface(surface, nullptr, pixels, &to) == 0 &&
                  SDL_UpdateTexture(texture_, &place, pixels->pixels, pixels->pitch) == 0;
  SDL_FreeSurface(pixels);
  ++writes_;
  return ok;
}

bool Atlas::fill(const SDL_Rect& place, SDL_Color color) {
  if (!texture_ || place.w <= 0 || place.h <= 0) return false;
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, place.w, place.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!pixels) return false;
  SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, color.r, color.g, color.b, color.a));
  const bool ok = SDL_UpdateTexture(texture_, &place, pixels->pixels, pixels->pitch) == 0;
  SDL_FreeSurface(pixels);
  ++writes_;
  return ok;
}

void Atlas::clear() {
  shelves_.clear();
  top_ = 0;
  ++generation_;
  // With no shelves left, the white block lands at 0,0 again, before any picture can take that
  // corner.
  make_white();
}

SDL_FRect Atlas::uv(const SDL_Rect& r) const {
  const float side = static_cast<float>(side_);
  return {static_cast<float>(r.x) / side, static_cast<float>(r.y) / side, static_cast<float>(r.w) / side,
          static_cast<float>(r.h) / side};
}

}  // namespace skimlark::backend
