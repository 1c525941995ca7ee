#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace engine {

/// The persistent key/value store of integers and texts, on SQLite in WAL mode.
/// A write survives a crash of the program as soon as the call returns; after flush() it also
/// survives a power cut. A damaged file is moved aside (to "<file>.damaged-<n>") with an error
/// log line, and a new store is started; nothing is silently lost.
class SettingsStore {
 public:
  /// A store kept in memory only (tests, and programs that have no data directory).
  SettingsStore();
  /// Opens (or creates) the store at `file`; creates its directory when missing. Throws
  /// LoadError only when neither the file nor a fresh replacement can be opened.
  explicit SettingsStore(const std::filesystem::path& file);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  bool has_key(std::string_view key) const;
  /// The integer under `key`, or `fallback` when the key is absent or holds a text.
  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  /// The text under `key`, or `fallback` when the key is absent or holds an integer.
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;
  void set_int(std::string_view key, std::int32_t value);
  void set_string(std::string_view key, std::string_view value);
  void delete_key(std::string_view key);
  /// Makes every write so far durable against a power cut.
  void flush();

  /// One stored entry, for `dump`.
  struct Entry {
    std::string key;
    std::optional<std::int32_t> integer;  ///< set for an integer key
    std::string text;                     ///< the value of a text key
  };
  /// Every entry, ordered by key.
  std::vector<Entry> entries() const;

  /// The file behind the store; empty for an in-memory store.
  const std::filesystem::path& file() const { return file_; }

 private:
  void open(const std::filesystem::path& file);
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

}  // namespace engine
