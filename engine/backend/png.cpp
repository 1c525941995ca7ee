/*
 * Moves RGBA images between memory and PNG files, with an SDL surface as the step between. Both
 * directions hold their surfaces in owning pointers, so each early return on an error frees them.
 */
#include "engine/backend/png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

namespace skimlark::backend {

namespace {

// SDL surfaces must go back through SDL_FreeSurface. For a surface made over borrowed pixels this
// frees the surface alone, and the image keeps its data.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

std::string write_png(const std::filesystem::path& file, const RgbaImage& image) {
  // Checked first because SDL is given a bare pointer and would read past the end of a short
  // buffer.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return "the image is empty or its pixels do not match its size";
  // The surface borrows the pixels; IMG_SavePNG only reads them.
  Surface surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()),
                                                     image.width, image.height, 32, image.width * 4,
                                                     SDL_PIXELFORMAT_RGBA32));
  if (!surface) return SDL_GetError();
  if (IMG_SavePNG(surface.get(), file.c_str()) != 0) return IMG_GetError();
  return {};
}

std::string read_png(const std::filesystem::path& file, RgbaImage& image) {
  Surface loaded(IMG_Load(file.c_str()));
  if (!loaded) return IMG_GetError();
  // A PNG may load as palette, grey or RGB; converting it gives the single layout of 4 bytes a
  // pixel that the copy below relies on.
  Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return SDL_GetError();
  image.width = rgba->w;
  image.height = rgba->h;
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  if (SDL_LockSurface(rgba.get()) != 0) return SDL_GetError();
  // Copies row by row, since a surface's pitch may be larger than its width times 4 while
  // RgbaImage has no gaps.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&image.pixels[static_cast<std::size_t>(y) * image.width * 4],
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<std::size_t>(image.width) * 4);
  SDL_UnlockSurface(rgba.get());
  return {};
}

}  // namespace skimlark::backend
