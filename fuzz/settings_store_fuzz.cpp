// Opens the settings store over a damaged set of files (the database, its -wal log and its -shm
// index, each made of the fuzzer's bytes, some planted as links, a directory or read-only files),
// then reads, writes and commits. It must never crash or throw, never write through a link, and
// what it wrote must read back, in the open store and, once a commit succeeded, after reopening.
//
// Input: one byte of flags, three little-endian 16-bit lengths, then the three files' bytes in
// turn (database, -wal, -shm; a length of 0 leaves the file out), then the operations, a byte
// each with a value byte where one is needed.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "fuzz/data_file_fuzz.h"

namespace {

namespace fs = std::filesystem;

using fuzz::clear_data_dir;
using fuzz::data_dir;
using fuzz::write_file;

enum Flags : std::uint8_t {
  kLogIsALink = 1,
  kIndexIsALink = 2,
  kStoreIsADirectory = 4,
  kSidecarsReadOnly = 8,
  kStoreReadOnly = 16,
};

constexpr const char* kKeys[] = {"totalcoins", "ownyellow", "PlayDate",
                                 "brambleworks.localization.currentlocale"};

struct Reader {
  const std::uint8_t* at;
  std::size_t left;
  std::uint8_t byte() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::string_view bytes(std::size_t n) {
    n = std::min(n, left);
    std::string_view out(reinterpret_cast<const char*>(at), n);
    at += n;
    left -= n;
    return out;
  }
};

// A value the model expects under a key: an integer, a text, or deleted.
struct Expected {
  std::optional<std::int32_t> integer;
  std::optional<std::string> text;
};

// Reads see every write made, unless the store said it had to drop them (`lost`): writes made
// from values that turned out to be out of date are dropped by design.
void check(const skimlark::SettingsStore& store, std::map<std::string, Expected>& model) {
  if (store.save_problem() == skimlark::SettingsStore::SaveProblem::lost) model.clear();
  for (const auto& [key, want] : model) {
    if (want.integer) {
      if (store.get_int(key, -1) != *want.integer) std::abort();
    } else if (want.text) {
      if (store.get_string(key, "\x01") != *want.text) std::abort();
    } else if (store.has_key(key)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    skimlark::set_log_handler([](skimlark::LogType, std::string_view, const skimlark::Object*) {});
    return true;
  }();
  (void)quiet;
  clear_data_dir();
  Reader in{data, size};
  const std::uint8_t flags = in.byte();
  const std::uint16_t lengths[3] = {in.u16(), in.u16(), in.u16()};
  const fs::path dir = data_dir();
  const fs::path file = dir / "settings.sqlite";
  const char* names[3] = {"settings.sqlite", "settings.sqlite-wal", "settings.sqlite-shm"};
  for (int i = 0; i < 3; ++i) {
    const std::string_view bytes = in.bytes(lengths[i]);
    if (lengths[i] > 0) write_file(data_dir() / names[i], bytes);
  }
  const std::string outside_bytes = "outside the data directory's store";
  write_file(data_dir() / "outside", outside_bytes);
  std::error_code ec;
  if (flags & kLogIsALink)
    fs::remove(dir / names[1], ec), fs::create_symlink(dir / "outside", dir / names[1], ec);
  if (flags & kIndexIsALink)
    fs::remove(dir / names[2], ec), fs::create_symlink(dir / "outside", dir / names[2], ec);
  if (flags & kStoreIsADirectory) fs::remove(file, ec), fs::create_directories(file / "inside", ec);
  if (flags & kSidecarsReadOnly)
    for (int i = 1; i < 3; ++i) ::chmod((dir / names[i]).c_str(), 0444);
  if (flags & kStoreReadOnly) ::chmod(file.c_str(), 0444);

  std::map<std::string, Expected> model;
  bool saved = false;
  {
    skimlark::SettingsStore store(file);
    int batches = 0;
    std::optional<skimlark::SettingsStore::Batch> batch;
    for (int ops = 0; in.left > 0 && ops < 64; ++ops) {
      const std::uint8_t op = in.byte();
      const std::string key = kKeys[op & 3];
      switch ((op >> 2) % 7) {
        case 0: {
          const std::int32_t value = static_cast<std::int8_t>(in.byte());
          store.set_int(key, value);
          model[key] = {value, std::nullopt};
          break;
        }
        case 1: {
          const std::string value(in.bytes(in.byte() % 16));
          store.set_string(key, value);
          model[key] = {std::nullopt, value};
          break;
        }
        case 2:
          store.delete_key(key);
          model[key] = {};
          break;
        case 3:
          saved = store.commit();
          break;
        case 4:
          store.flush();
          break;
        case 5:
          if (batch) {
            batch.reset();
          } else if (batches++ < 8) {
            batch.emplace(store);
          }
          break;
        case 6:
          (void)store.entries();
          break;
      }
      check(store, model);
    }
    batch.reset();
    saved = store.commit();
    check(store, model);
    if (store.save_problem() == skimlark::SettingsStore::SaveProblem::lost) saved = false;
  }
  if (saved) {
    skimlark::SettingsStore again(file);
    if (again.save_problem() == skimlark::SettingsStore::SaveProblem::none) check(again, model);
  }
  std::string outside;
  if (skimlark::read_whole_file(dir / "outside", 4096, outside) || outside != outside_bytes) std::abort();
  clear_data_dir();
  return 0;
}
