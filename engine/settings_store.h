#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SettingsFailure;

/// The persistent key/value store of integers and texts, on SQLite in WAL mode.
///
/// Writes are grouped: while a Batch is open (the scene holds one for each frame, the runner one
/// for each script line, a button one for its handler) writes wait in memory, and they commit as
/// one transaction when the outermost batch closes or at the next commit() (the end of each
/// frame). A write made outside any batch commits before its call returns. So a handler's writes,
/// such as a purchase, are saved whole or not at all, and once committed survive a crash of the
/// program; after flush() they also survive a power cut.
///
/// A commit that fails (a full disk, a read-only file or folder) keeps every pending write in
/// memory, where reads see it, logs one error line, and is retried at each later commit until it
/// succeeds; save_problem() says why meanwhile, for the notice the player sees. A damaged file is
/// moved aside (to "<file>.damaged-<n>") with an error log line, and a new store is started;
/// nothing is silently lost.
class SettingsStore {
 public:
  /// Why the last commit failed; none once a commit succeeded.
  enum class SaveProblem { none, disk_full, read_only, other };

  /// Defers the commit of the writes made while it lives to its end (nested batches: the
  /// outermost one's end).
  class Batch {
   public:
    explicit Batch(SettingsStore& store) : store_(store) { ++store_.batch_depth_; }
    ~Batch() {
      if (--store_.batch_depth_ == 0) store_.commit();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    SettingsStore& store_;
  };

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
  /// Commits every pending write as one transaction; returns false (keeping them pending) when
  /// it fails. Called at the end of every frame, and by a closing Batch.
  bool commit();
  /// Why the writes are not saved yet; none when nothing failed.
  SaveProblem save_problem() const { return problem_; }
  /// The number of keys whose writes wait for a commit.
  std::size_t pending_count() const { return pending_.size(); }
  /// Commits what is pending, then makes every committed write durable against a power cut.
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
  enum class Access { write, read, immutable };
  void open(const std::filesystem::path& file);
  SettingsFailure connect(const std::filesystem::path& file, Access access);
  void close();
  SettingsFailure reopen_writable();
  void warn_wrong_type(std::string_view key, sqlite3_stmt* row, std::string_view wanted) const;
  mutable std::set<std::string, std::less<>> warned_;  // keys whose wrong type was logged
  // One write waiting for a commit: a value, or no value for a deletion.
  struct Pending {
    std::string key;
    std::optional<std::int32_t> integer;
    std::optional<std::string> text;
    bool deleted() const { return !integer && !text; }
  };
  Pending& pending_for(std::string_view key);
  const Pending* find_pending(std::string_view key) const;
  void write_now();
  bool write_pending(SettingsFailure& failure);

  std::vector<Pending> pending_;  // in first-write order
  int batch_depth_ = 0;
  SaveProblem problem_ = SaveProblem::none;
  Access access_ = Access::write;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

}  // namespace engine
