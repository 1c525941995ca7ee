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

namespace skimlark {

struct SettingsFailure;

/// The persistent key/value store of integers and texts, on SQLite in WAL mode.
///
/// Writes are grouped: while a Batch is open (the scene holds one for each frame, the runner one
/// for each script line, a button one for its handler) writes wait in memory, and they commit as
/// one transaction when the outermost batch closes or at the next commit() (the end of each
/// frame). A write made outside any batch commits before its call returns. So a handler's writes,
/// such as a purchase, are saved whole or not at all, and once committed survive a crash of the
/// program; once the log is synced (at each checkpoint, every few commits, and when the store
/// closes) they also survive a power cut.
///
/// A commit that fails (a full disk, a read-only file or folder) keeps every pending write in
/// memory, where reads see it, logs one error line, and is retried at each later commit until it
/// succeeds; save_problem() says why meanwhile, for the notice the player sees. A store that can
/// only be read, or not opened at all (a first launch on a full or read-only disk), is played from
/// a copy in memory and counts as such a failed commit from the start; each retry reopens the file
/// for writing, and saves what waits only if the file still holds what the copy was taken from,
/// so that values read from an out-of-date copy never overwrite newer ones. A damaged file (or a
/// directory, link or FIFO in its place) is moved aside (to "<file>.damaged-<n>") with an error
/// log line, and a new store is started. The log file SQLite keeps beside the store is watched: if
/// it vanishes, its changes are copied into the store through the open connection and the store
/// is reopened and checked. Nothing is silently lost: a loss is logged and save_problem() says so.
class SettingsStore {
 public:
  /// Why the last commit failed; none once a commit succeeded. `lost` once writes of this run had
  /// to be dropped (they were made from values that turned out to be out of date, or the file
  /// changed under the store), for the rest of the run unless saving fails again meanwhile.
  enum class SaveProblem { none, disk_full, read_only, other, lost };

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
  /// Opens (or creates) the store at `file`; creates its directory when missing. Never throws for
  /// a file it cannot use: it plays from memory and says so through save_problem().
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
  /// Why the writes are not saved yet; none when nothing failed. A problem of the storage that
  /// keeps the committed file (set_storage_problem) counts as well.
  SaveProblem save_problem() const {
    if (problem_ != SaveProblem::none) return problem_;
    if (storage_problem_ != SaveProblem::none) return storage_problem_;
    return lost_ ? SaveProblem::lost : SaveProblem::none;
  }
  /// Tells the store that what keeps its committed file for the next session failed (a page's
  /// browser storage refused the copy: `problem`) or works again (none). save_problem() reports it
  /// meanwhile; the platform that keeps the file retries and says when it worked.
  void set_storage_problem(SaveProblem problem);
  /// The number of keys whose writes wait for a commit.
  std::size_t pending_count() const { return pending_.size(); }
  /// Commits what is pending now, for a caller that must know its writes are in the file when it
  /// returns (a saved locale choice). No checkpoint and no sync: see the class comment.
  void flush();

  /// One stored entry, for `dump`.
  struct Entry {
    std::string key;
    std::optional<std::int32_t> integer;  ///< set for an integer key
    std::string text;                     ///< the value of a text key
    bool operator==(const Entry&) const = default;
  };
  /// Every entry, ordered by key.
  std::vector<Entry> entries() const;

  /// The file behind the store; empty for an in-memory store.
  const std::filesystem::path& file() const { return file_; }

 private:
  // write: connected to the file; memory: playing from a copy in memory, retrying the file.
  enum class Access { write, memory };
  struct Identity {
    unsigned long long device = 0, inode = 0;
    bool operator==(const Identity&) const = default;
  };
  void open(const std::filesystem::path& file);
  SettingsFailure connect(const std::filesystem::path& file, bool fresh, bool& read_only);
  void close();
  SettingsFailure attach();
  SettingsFailure prepare_files();
  SettingsFailure set_aside_damaged(const std::string& reason);
  void play_from_memory(const std::vector<Entry>& copy);
  std::vector<Entry> copy_without_writing(bool& complete);
  bool reattach(SettingsFailure& failure);
  bool log_file_vanished();
  void remember_identities();
  std::vector<Entry> committed_entries() const;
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
  void queue_unless_pending(const std::vector<Entry>& entries);
  void write_now();
  bool write_pending(SettingsFailure& failure);

  std::vector<Pending> pending_;  // in first-write order
  int batch_depth_ = 0;
  SaveProblem problem_ = SaveProblem::none;
  SaveProblem storage_problem_ = SaveProblem::none;
  bool lost_ = false;
  Access access_ = Access::write;
  std::vector<Entry> base_;  // in memory: what the file held when the copy was taken
  std::optional<Identity> store_id_, log_id_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

}  // namespace skimlark
