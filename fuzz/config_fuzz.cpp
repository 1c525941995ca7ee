// Feeds arbitrary bytes to the game's config.json reader: it must never crash, and what it could
// not read leaves the defaults.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/log.h"
#include "fuzz/data_file_fuzz.h"
#include "game/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    skimlark::set_log_handler([](skimlark::LogType, std::string_view, const skimlark::Object*) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::write_input("config.json", text);
  game::GameConfig config;
  config.load(fuzz::data_dir());
  // A setting the text does not name (even escaped, its key holds "link") keeps its default.
  if (text.find("link") == std::string_view::npos && text.find('\\') == std::string_view::npos &&
      config.store_link != game::GameConfig().store_link)
    std::abort();
  fuzz::clear_data_dir();
  return 0;
}
