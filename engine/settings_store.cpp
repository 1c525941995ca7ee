#include "engine/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>

#include "engine/files.h"
#include "engine/load_error.h"
#include "engine/log.h"

namespace skimlark {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// The log (the -wal file) is copied into the store once it holds this many pages (a commit of a
// frame's writes adds about one), so that it stays a few tens of kilobytes on any disk. Each such
// checkpoint costs two syncs, shared by the commits before it; a commit itself syncs nothing. A
// checkpoint after every commit would keep no log at all, but costs about 16 times as much a
// commit (scripts/bench). A log that grew past kLogLimit (a long transaction) is cut back to it
// when it starts over; one within it is reused in place, whose syncs need no metadata written.
constexpr int kCheckpointPages = 8;
constexpr int kLogLimit = 64 * 1024;

// Result codes that mean the file is not a usable database (as opposed to "cannot open it").
bool is_damage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

}  // namespace

// What went wrong with a connection, with the operating system's reason where there was one.
struct SettingsFailure {
  int code = SQLITE_OK;
  std::string message;
  int system_errno = 0;
};

namespace {

using Failure = SettingsFailure;

Failure failure_of(sqlite3* db, int code) {
  Failure failure{code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code), db ? sqlite3_system_errno(db) : 0};
  // An I/O error's message says nothing more: its extended code and the system's reason do.
  if ((code & 0xff) == SQLITE_IOERR) {
    failure.message += " (SQLite code " + std::to_string(code);
    if (failure.system_errno) failure.message += ", " + std::string(std::strerror(failure.system_errno));
    failure.message += ")";
  }
  return failure;
}

std::filesystem::path sidecar(const std::filesystem::path& file, const char* suffix) {
  std::filesystem::path path = file;
  path += suffix;
  return path;
}

// The file's own status, a link not followed; nullopt when there is nothing at `path`.
std::optional<struct stat> lstat_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

const char* kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::uint32_t big_endian32(const unsigned char* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// Checks the database header the way a reader of our stores needs it: SQLite opens a file with a
// newer write version (byte 18) read-only and refuses a newer schema format (bytes 44-47) with a
// plain error, neither of which it calls damage. Returns why the file is not a store of ours, or
// nullopt when it may be (an empty file is a new store; an unreadable one is left to SQLite).
std::optional<std::string> header_damage(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  unsigned char h[100];
  std::size_t got = 0;
  while (got < sizeof h) {
    const ssize_t n = ::pread(fd, h + got, sizeof h - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got == 0) return std::nullopt;
  if (got < sizeof h) return "shorter than a database header (" + std::to_string(got) + " bytes)";
  if (std::memcmp(h, "SQLite format 3", 16) != 0) return std::string("not an SQLite database");
  unsigned page = unsigned{h[16]} << 8 | h[17];
  if (page == 1) page = 65536;
  if (page < 512 || (page & (page - 1)) != 0) return "header bytes 16-17: page size " + std::to_string(page);
  if (h[18] < 1 || h[18] > 2) return "header byte 18: write version " + std::to_string(h[18]);
  if (h[19] < 1 || h[19] > 2) return "header byte 19: read version " + std::to_string(h[19]);
  if (h[21] != 64 || h[22] != 32 || h[23] != 32) return std::string("header bytes 21-23: payload fractions");
  if (const std::uint32_t format = big_endian32(h + 44); format > 4)
    return "header bytes 44-47: schema format " + std::to_string(format) + ", beyond the 1 to 4 SQLite reads";
  if (const std::uint32_t encoding = big_endian32(h + 56); encoding > 3)
    return "header bytes 56-59: text encoding " + std::to_string(encoding);
  return std::nullopt;
}

// Runs a statement that returns no rows worth keeping.
Failure exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure_of(db, rc);
  return {};
}

// The first column of the first row of `sql`, as text.
Failure query_text(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return failure_of(db, rc);
  rc = sqlite3_step(stmt);
  Failure result;
  if (rc == SQLITE_ROW) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    out = text ? text : "";
  } else if (rc != SQLITE_DONE) {
    result = failure_of(db, rc);
  }
  sqlite3_finalize(stmt);
  return result;
}

// Full structural check of the file; "ok" is the only healthy answer.
Failure check_integrity(sqlite3* db) {
  std::string answer;
  Failure result = query_text(db, "PRAGMA quick_check", answer);
  if (result.code == SQLITE_OK && answer != "ok")
    result = Failure{SQLITE_CORRUPT, "integrity check: " + answer};
  return result;
}

// A binding of a key that needs no terminating NUL and no copy.
void bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string column_text(sqlite3_stmt* stmt, int column) {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

// An integer column that fits the store's 32-bit integers.
std::optional<std::int32_t> column_int32(sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER) return std::nullopt;
  sqlite3_int64 value = sqlite3_column_int64(stmt, column);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Every entry of the connection's store, ordered by key; a database with no tables at all is an
// empty store.
Failure read_all(sqlite3* db, std::vector<SettingsStore::Entry>& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings ORDER BY key", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    Failure failure = failure_of(db, rc);
    std::string tables;
    if (query_text(db, "SELECT count(*) FROM sqlite_schema", tables).code == SQLITE_OK && tables == "0")
      return {};
    return Failure{SQLITE_NOTADB, "not a settings store: " + failure.message};
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    SettingsStore::Entry entry;
    entry.key = column_text(stmt, 0);
    entry.integer = column_int32(stmt, 1);
    if (!entry.integer) entry.text = column_text(stmt, 1);
    out.push_back(std::move(entry));
  }
  Failure result = rc == SQLITE_DONE ? Failure{} : failure_of(db, rc);
  sqlite3_finalize(stmt);
  return result;
}

// The keys whose entries differ between two key-ordered lists, for a log line.
std::string differing_keys(const std::vector<SettingsStore::Entry>& a,
                           const std::vector<SettingsStore::Entry>& b) {
  std::map<std::string, std::pair<const SettingsStore::Entry*, const SettingsStore::Entry*>> by_key;
  for (const auto& e : a) by_key[e.key].first = &e;
  for (const auto& e : b) by_key[e.key].second = &e;
  std::string out;
  for (const auto& [key, pair] : by_key) {
    if (pair.first && pair.second && *pair.first == *pair.second) continue;
    out += (out.empty() ? "\"" : ", \"") + key + "\"";
  }
  return out;
}

}  // namespace

// Prepared once per connection; every key is bound, never spliced into SQL.
struct SettingsStore::Statements {
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* all = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s : {get, set, remove, all, begin, commit}) sqlite3_finalize(s);
  }

  Failure prepare(sqlite3* db) {
    struct {
      sqlite3_stmt** slot;
      const char* sql;
    } const list[] = {
        {&get, "SELECT value FROM settings WHERE key = ?1"},
        {&set,
         "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
         "excluded.value"},
        {&remove, "DELETE FROM settings WHERE key = ?1"},
        {&all, "SELECT key, value FROM settings ORDER BY key"},
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
    };
    for (const auto& item : list) {
      int rc = sqlite3_prepare_v3(db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.slot, nullptr);
      if (rc != SQLITE_OK) return failure_of(db, rc);
    }
    return {};
  }
};

namespace {

// Steps a statement to its end and resets it; returns its result code.
int run_statement(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// What a failed commit means for the player: the operating system's reason where SQLite passes
// one on, else SQLite's own.
SettingsStore::SaveProblem problem_of(const Failure& failure) {
  const int primary = failure.code & 0xff;
  if (primary == SQLITE_FULL) return SettingsStore::SaveProblem::disk_full;
  switch (failure.system_errno) {
    case ENOSPC:
    case EDQUOT:
      return SettingsStore::SaveProblem::disk_full;
    case EROFS:
    case EACCES:
    case EPERM:
      return SettingsStore::SaveProblem::read_only;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return SettingsStore::SaveProblem::other;
    default:
      break;
  }
  if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN)
    return SettingsStore::SaveProblem::read_only;
  return SettingsStore::SaveProblem::other;
}

}  // namespace

SettingsStore::SettingsStore() { open({}); }

SettingsStore::SettingsStore(const std::filesystem::path& file) { open(file); }

SettingsStore::~SettingsStore() {
  // One last try for writes that waited; they stay unsaved (and were logged) if it fails.
  if (!pending_.empty()) commit();
  close();
}

// Opens, configures and checks one connection to `file` (":memory:" when empty), for writing. A
// file SQLite could only open for reading gives a connection with `read_only` set, left
// unconfigured. Returns what failed, with the connection closed and `db` null.
SettingsFailure SettingsStore::connect(const std::filesystem::path& file, bool fresh, bool& read_only) {
  const bool in_memory = file.empty();
  read_only = false;
  const int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  int rc = sqlite3_open_v2(in_memory ? ":memory:" : file.c_str(), &db_, flags, nullptr);
  Failure failure;
  if (rc != SQLITE_OK) {
    failure = failure_of(db_, rc);
  } else {
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);
    // Reading the whole file (and its log) also tells whether SQLite could open it for writing.
    // A plain error from this fixed query is SQLite refusing the content itself (a schema format
    // it does not read, carried by a page in the log): damage like the rest.
    failure = check_integrity(db_);
    if ((failure.code & 0xff) == SQLITE_ERROR) failure.code = SQLITE_NOTADB;
    read_only = failure.code == SQLITE_OK && sqlite3_db_readonly(db_, "main") == 1;
  }
  if (failure.code == SQLITE_OK && !read_only) {
    // WAL with synchronous=NORMAL: a committed write is in the log before the call returns (safe
    // against a crash of the program); the log reaches the disk itself at each checkpoint and when
    // the store closes. A new file is set up without syncs: until its first commit it holds
    // nothing that a power cut could lose.
    if (fresh) failure = exec(db_, "PRAGMA synchronous=OFF");
    if (failure.code == SQLITE_OK) failure = exec(db_, "PRAGMA journal_mode=WAL");
    const std::string limits = "PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages) +
                               "; PRAGMA journal_size_limit=" + std::to_string(kLogLimit);
    for (const char* sql : {kSchema, "PRAGMA synchronous=NORMAL", limits.c_str()}) {
      if (failure.code != SQLITE_OK) break;
      failure = exec(db_, sql);
    }
    if (failure.code == SQLITE_OK) {
      statements_ = std::make_unique<Statements>();
      failure = statements_->prepare(db_);
      // A database whose table does not fit ours is not a settings store either.
      if (failure.code != SQLITE_OK)
        failure = Failure{SQLITE_NOTADB, "not a settings store: " + failure.message};
    }
  }
  if (failure.code != SQLITE_OK) close();
  return failure;
}

void SettingsStore::close() {
  statements_.reset();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Moves the damaged store aside with its log (which belongs with it) and drops its index.
SettingsFailure SettingsStore::set_aside_damaged(const std::string& reason) {
  const std::optional<std::filesystem::path> aside = set_aside(file_);
  if (!aside)
    return Failure{SQLITE_CANTOPEN, "it is damaged (" + reason + ") and cannot be moved aside in its folder",
                   errno};
  std::error_code ec;
  std::filesystem::rename(sidecar(file_, "-wal"), sidecar(*aside, "-wal"), ec);
  std::filesystem::remove(sidecar(file_, "-shm"), ec);
  sync_folder(file_);
  default_logger().error("Settings store " + file_.string() + " is damaged (" + reason + "); moved it to " +
                         aside->string() + " and started a new store.");
  return {};
}

// Makes the files of the store usable before SQLite opens them: the folder exists; what stands
// in the store's place or its log's and is not a regular file (a link, which is never followed,
// a directory, a FIFO) is moved aside; a log or index left without write permission while the
// store has it (SQLite gives them the store's mode, so a store once made read-only leaves them so)
// gets the store's mode back; a store whose header is not ours is set aside as damaged.
SettingsFailure SettingsStore::prepare_files() {
  std::error_code ec;
  if (file_.has_parent_path()) {
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) return Failure{SQLITE_CANTOPEN, "cannot make its folder: " + ec.message(), ec.value()};
  }
  const std::optional<struct stat> store = lstat_of(file_);
  if (store && !S_ISREG(store->st_mode)) {
    const std::optional<std::filesystem::path> aside = set_aside(file_);
    if (!aside)
      return Failure{SQLITE_CANTOPEN,
                     std::string("it is ") + kind_of(store->st_mode) + ", which cannot be moved aside",
                     errno};
    default_logger().error("Settings store " + file_.string() + " is " + kind_of(store->st_mode) +
                           ", not a regular file; moved it to " + aside->string() +
                           " and started a new store.");
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path path = sidecar(file_, suffix);
    const std::optional<struct stat> st = lstat_of(path);
    if (!st) continue;
    if (!S_ISREG(st->st_mode)) {
      const std::optional<std::filesystem::path> aside = set_aside(path);
      if (!aside)
        return Failure{SQLITE_CANTOPEN,
                       path.string() + " is " + kind_of(st->st_mode) + ", which cannot be moved aside",
                       errno};
      default_logger().error("Settings store " + file_.string() + ": " + path.string() + " is " +
                             kind_of(st->st_mode) + ", not a file of the store; moved it to " +
                             aside->string() + " without following it.");
      continue;
    }
    if (store && S_ISREG(store->st_mode) && (store->st_mode & S_IWUSR) && !(st->st_mode & S_IWUSR)) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      const mode_t mode = store->st_mode & 0666;
      if (fd >= 0 && ::fchmod(fd, mode) == 0)
        default_logger().warning("Settings store " + file_.string() + ": " + path.string() +
                                 " could not be written; gave it the store's permissions.");
      if (fd >= 0) ::close(fd);
    }
  }
  if (std::optional<std::string> damage = header_damage(file_)) return set_aside_damaged(*damage);
  return {};
}

// Connects the store to its file for writing. On failure the store stays as it was (its old
// connection, or its copy in memory) and the failure says why.
SettingsFailure SettingsStore::attach() {
  if (Failure failure = prepare_files(); failure.code != SQLITE_OK) return failure;
  const std::optional<struct stat> before = lstat_of(file_);
  const bool fresh = !before || before->st_size == 0;
  sqlite3* old_db = db_;
  std::unique_ptr<Statements> old_statements = std::move(statements_);
  db_ = nullptr;
  bool read_only = false;
  Failure failure = connect(file_, fresh, read_only);
  if (is_damage(failure.code)) {
    failure = set_aside_damaged(failure.message);
    if (failure.code == SQLITE_OK) failure = connect(file_, true, read_only);
  }
  if (failure.code == SQLITE_OK && read_only) {
    close();
    failure = Failure{SQLITE_READONLY, "it can only be read"};
  }
  if (failure.code != SQLITE_OK) {
    // A file this attempt made and could not set up (a full disk) is not left behind as a store.
    const std::optional<struct stat> made = lstat_of(file_);
    if (!before && made && S_ISREG(made->st_mode) && made->st_size == 0) ::unlink(file_.c_str());
    db_ = old_db;
    statements_ = std::move(old_statements);
    return failure;
  }
  old_statements.reset();
  if (old_db) sqlite3_close_v2(old_db);
  access_ = Access::write;
  remember_identities();
  return {};
}

void SettingsStore::remember_identities() {
  const auto identity = [](const std::filesystem::path& path) -> std::optional<Identity> {
    const std::optional<struct stat> st = lstat_of(path);
    if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
    return Identity{static_cast<unsigned long long>(st->st_dev), static_cast<unsigned long long>(st->st_ino)};
  };
  store_id_ = identity(file_);
  log_id_ = identity(sidecar(file_, "-wal"));
}

// What the file holds, read without writing anything: through a read-only connection (which
// reads the log too), else, where SQLite cannot make the log's index beside a file in a
// read-only folder, from a private copy of the file and its log. Never the file without its log.
std::vector<SettingsStore::Entry> SettingsStore::copy_without_writing(bool& complete) {
  std::vector<Entry> out;
  complete = true;
  const std::optional<struct stat> st = lstat_of(file_);
  if (!st || (S_ISREG(st->st_mode) && st->st_size == 0)) return out;
  const auto read_at = [&out](const std::filesystem::path& file, int flags) {
    sqlite3* db = nullptr;
    out.clear();
    bool ok = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                              nullptr) == SQLITE_OK &&
              check_integrity(db).code == SQLITE_OK && read_all(db, out).code == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
  };
  if (read_at(file_, SQLITE_OPEN_READONLY)) return out;

  std::string store_bytes, log_bytes;
  const FileError store_error = read_whole_file(file_, kDataFileCap, store_bytes, Links::refuse);
  const FileError log_error = read_whole_file(sidecar(file_, "-wal"), kDataFileCap, log_bytes, Links::refuse);
  if (!store_error && (!log_error || log_error.kind == FileError::Kind::absent)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-copy-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
      const std::filesystem::path copy = std::filesystem::path(pattern) / "settings.sqlite";
      bool written = replace_file(copy, store_bytes) &&
                     (log_bytes.empty() || replace_file(sidecar(copy, "-wal"), log_bytes));
      bool ok = written && read_at(copy, SQLITE_OPEN_READWRITE);
      std::error_code ec;
      std::filesystem::remove_all(pattern, ec);
      if (ok) return out;
    }
  }
  out.clear();
  complete = false;
  return out;
}

// Plays from `copy` in memory: reads see it, writes wait in pending_ until the file takes them.
void SettingsStore::play_from_memory(const std::vector<Entry>& copy) {
  close();
  bool read_only = false;
  if (Failure failure = connect({}, true, read_only); failure.code != SQLITE_OK)
    throw LoadError(file_.string(), "", "memory for a copy of the settings store (" + failure.message + ")");
  for (const Entry& e : copy) {
    bind_text(statements_->set, 1, e.key);
    if (e.integer)
      sqlite3_bind_int(statements_->set, 2, *e.integer);
    else
      bind_text(statements_->set, 2, e.text);
    run_statement(statements_->set);
  }
  access_ = Access::memory;
  base_ = copy;
  store_id_.reset();
  log_id_.reset();
}

void SettingsStore::open(const std::filesystem::path& file) {
  file_ = file;
  if (file.empty()) {
    bool read_only = false;
    if (Failure failure = connect({}, true, read_only); failure.code != SQLITE_OK)
      throw LoadError("<memory>", "", "a settings store that can be opened (" + failure.message + ")");
    return;
  }
  // SQLite takes an empty file for a new store; say so, since it usually means lost progress.
  if (const std::optional<struct stat> st = lstat_of(file); st && S_ISREG(st->st_mode) && st->st_size == 0)
    default_logger().warning("Settings store " + file.string() +
                             " is an empty file; starting a new store in it.");

  const Failure failure = attach();
  if (failure.code == SQLITE_OK) return;
  // The file cannot be written (a read-only file, folder or disk, a full disk): the player plays
  // on from a copy, and every commit fails visibly, and tries the file again, until it works.
  bool complete = true;
  const std::vector<Entry> copy = copy_without_writing(complete);
  play_from_memory(copy);
  problem_ = problem_of(failure);
  default_logger().error(
      "Settings store " + file.string() + " cannot be written (" + failure.message + "); " +
      (complete ? "playing from a copy of its " + std::to_string(copy.size()) + " keys in memory"
                : std::string("it cannot be read either; playing from memory")) +
      " and retrying every frame.");
}

// In memory, connects to the file again; succeeds when the file is connected and what waits may
// be written to it. What the copy was taken from must still be what the file holds, else the
// waiting writes were made from out-of-date values: they are dropped, and the loss shown.
// Queues each entry for the next commit, except keys the game has changed since.
void SettingsStore::queue_unless_pending(const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    if (find_pending(e.key)) continue;
    Pending& p = pending_for(e.key);
    if (e.integer)
      p.integer = e.integer;
    else
      p.text = e.text;
  }
}

bool SettingsStore::reattach(SettingsFailure& failure) {
  const std::vector<Entry> copy = committed_entries();
  failure = attach();
  if (failure.code != SQLITE_OK) return false;
  const std::vector<Entry> now = committed_entries();
  const std::string where = "Settings store " + file_.string();
  if (now.empty() && !copy.empty()) {
    // A new store (the old one was set aside meanwhile): it gets the copy whole.
    queue_unless_pending(copy);
    default_logger().warning(where + " was started anew; writing the " + std::to_string(copy.size()) +
                             " keys played from memory into it.");
  } else if (now != base_ && !pending_.empty()) {
    default_logger().error(where + " no longer holds what the game read from it (" +
                           differing_keys(base_, now) + " changed); dropped the " +
                           std::to_string(pending_.size()) +
                           " changed keys made since, so as not to write them over newer values.");
    pending_.clear();
    lost_ = true;
  }
  base_.clear();
  return true;
}

// Whether the store's file or its log vanished (deleted or replaced) while connected. If so, the
// open connection still sees everything: what it holds is copied into the store file by a
// checkpoint, the store is reopened, and what is missing after is written again.
bool SettingsStore::log_file_vanished() {
  if (file_.empty() || access_ != Access::write || !store_id_) return false;
  const Identity store_was = *store_id_;
  const std::optional<Identity> log_was = log_id_;
  remember_identities();
  if (store_id_ == store_was && (!log_was || log_id_ == log_was)) return false;

  const std::string where = "Settings store " + file_.string();
  const bool store_gone = store_id_ != store_was;
  const std::vector<Entry> held = committed_entries();
  // Keeps the old connection from deleting whatever now has the log's name when it closes.
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  if (!store_gone) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  close();
  if (Failure failure = attach(); failure.code != SQLITE_OK) {
    play_from_memory(held);
    base_.clear();  // nothing in the file to compare with: whatever is there is older
    problem_ = problem_of(failure);
    default_logger().error(where + (store_gone ? " vanished" : ": its log vanished") +
                           " and it cannot be opened again (" + failure.message +
                           "); playing from memory and retrying every frame.");
    return true;
  }
  const std::vector<Entry> now = committed_entries();
  if (now == held) {
    default_logger().warning(
        where + ": its log " + sidecar(file_, "-wal").string() +
        " vanished while the game ran; its changes were copied into the store, nothing was lost.");
    return true;
  }
  // Rewrite what the file misses from what the connection held.
  std::map<std::string, const Entry*> by_key;
  for (const Entry& e : held) by_key[e.key] = &e;
  for (const Entry& e : now)
    if (!by_key.count(e.key) && !find_pending(e.key)) pending_for(e.key);  // a deletion
  queue_unless_pending(held);
  default_logger().warning(where + (store_gone ? " vanished" : ": its log vanished") +
                           " while the game ran; wrote the keys it held (" + differing_keys(held, now) +
                           ") again.");
  return true;
}

namespace {

// Looks `key` up with the prepared `get`; `read` sees the value column of the row, if any.
template <class Read>
void look_up(sqlite3_stmt* get, std::string_view key, Read&& read) {
  bind_text(get, 1, key);
  if (sqlite3_step(get) == SQLITE_ROW) read(get);
  sqlite3_reset(get);
  sqlite3_clear_bindings(get);
}

}  // namespace

const SettingsStore::Pending* SettingsStore::find_pending(std::string_view key) const {
  for (const Pending& p : pending_)
    if (p.key == key) return &p;
  return nullptr;
}

SettingsStore::Pending& SettingsStore::pending_for(std::string_view key) {
  for (Pending& p : pending_)
    if (p.key == key) return p;
  pending_.push_back(Pending{std::string(key), std::nullopt, std::nullopt});
  return pending_.back();
}

void SettingsStore::warn_wrong_type(std::string_view key, sqlite3_stmt* row, std::string_view wanted) const {
  // Once per key and run: a value read every frame would otherwise flood the log.
  if (!warned_.insert(std::string(key)).second) return;
  const char* held = "a value of another type";
  switch (sqlite3_column_type(row, 0)) {
    case SQLITE_INTEGER:
      held = "an integer beyond 32 bits";
      break;
    case SQLITE_FLOAT:
      held = "a real number";
      break;
    case SQLITE_TEXT:
      held = "a text";
      break;
    case SQLITE_BLOB:
      held = "a blob";
      break;
    case SQLITE_NULL:
      held = "null";
      break;
  }
  if (sqlite3_column_type(row, 0) == SQLITE_INTEGER && wanted == "a text") held = "an integer";
  default_logger().warning("Settings store" + (file_.empty() ? std::string() : " " + file_.string()) + ": '" +
                           std::string(key) + "' holds " + held + ", not " + std::string(wanted) +
                           "; it reads as the default until it is written again.");
}

bool SettingsStore::has_key(std::string_view key) const {
  if (const Pending* p = find_pending(key)) return !p->deleted();
  bool found = false;
  look_up(statements_->get, key, [&](sqlite3_stmt*) { found = true; });
  return found;
}

std::int32_t SettingsStore::get_int(std::string_view key, std::int32_t fallback) const {
  if (const Pending* p = find_pending(key)) return p->integer.value_or(fallback);
  std::int32_t result = fallback;
  look_up(statements_->get, key, [&](sqlite3_stmt* row) {
    if (auto value = column_int32(row, 0))
      result = *value;
    else
      warn_wrong_type(key, row, "an integer");
  });
  return result;
}

std::string SettingsStore::get_string(std::string_view key, std::string_view fallback) const {
  if (const Pending* p = find_pending(key)) return p->text ? *p->text : std::string(fallback);
  std::string result(fallback);
  look_up(statements_->get, key, [&](sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) == SQLITE_TEXT)
      result = column_text(row, 0);
    else
      warn_wrong_type(key, row, "a text");
  });
  return result;
}

void SettingsStore::set_int(std::string_view key, std::int32_t value) {
  Pending& p = pending_for(key);
  p.integer = value;
  p.text.reset();
  write_now();
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
  Pending& p = pending_for(key);
  p.integer.reset();
  p.text = std::string(value);
  write_now();
}

void SettingsStore::delete_key(std::string_view key) {
  Pending& p = pending_for(key);
  p.integer.reset();
  p.text.reset();
  write_now();
}

void SettingsStore::write_now() {
  if (batch_depth_ == 0) commit();
}

bool SettingsStore::write_pending(SettingsFailure& failure) {
  int code = run_statement(statements_->begin);
  if (code == SQLITE_OK) {
    for (const Pending& p : pending_) {
      sqlite3_stmt* stmt = p.deleted() ? statements_->remove : statements_->set;
      bind_text(stmt, 1, p.key);
      if (p.integer)
        sqlite3_bind_int(stmt, 2, *p.integer);
      else if (p.text)
        bind_text(stmt, 2, *p.text);
      code = run_statement(stmt);
      if (code != SQLITE_OK) break;
    }
  }
  if (code == SQLITE_OK) code = run_statement(statements_->commit);
  if (code == SQLITE_OK) return true;
  failure = failure_of(db_, code);
  // A failed statement or COMMIT may leave the transaction open; nothing of it may stay.
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  return false;
}

bool SettingsStore::commit() {
  if (pending_.empty() && problem_ == SaveProblem::none) return true;
  Failure failure;
  const std::string where =
      file_.empty() ? std::string("Settings store") : "Settings store " + file_.string();
  // Played from memory: every commit tries the file again, for writing.
  bool connected = access_ == Access::write || reattach(failure);
  if (connected) log_file_vanished();
  connected = access_ == Access::write;
  if (connected && (pending_.empty() || write_pending(failure))) {
    pending_.clear();
    if (problem_ != SaveProblem::none)
      default_logger().info(where + (lost_ ? ": saved again." : ": saved again; nothing was lost."));
    problem_ = SaveProblem::none;
    if (!log_id_) remember_identities();
    return true;
  }
  const SaveProblem now = problem_of(failure);
  // One line when saving stops (or its reason changes), not one every frame it keeps failing.
  if (now != problem_)
    default_logger().error(where + ": cannot save " + std::to_string(pending_.size()) + " changed keys (" +
                           failure.message + "); keeping them and retrying every frame.");
  problem_ = now;
  // A file that turned read-only under a connection is played from a copy, which the retries
  // reopen for writing (the connection itself would stay read-only).
  if (connected && !file_.empty() && now == SaveProblem::read_only) play_from_memory(committed_entries());
  return false;
}

void SettingsStore::set_storage_problem(SaveProblem problem) {
  if (problem == storage_problem_) return;
  const std::string where =
      file_.empty() ? std::string("Settings store") : "Settings store " + file_.string();
  if (problem == SaveProblem::none)
    default_logger().info(where + ": its storage keeps it again; nothing was lost.");
  else
    default_logger().error(where + ": its storage cannot keep it; the game goes on from memory and retries.");
  storage_problem_ = problem;
}

// A commit, and no more: it is in the file before this returns, which a crash of the program
// cannot undo. Syncing the log here too would cost a disk's sync latency (half a millisecond and
// more) at every saved locale switch; the log reaches the disk at its next checkpoint, a few
// commits later, and when the store closes.
void SettingsStore::flush() { commit(); }

std::vector<SettingsStore::Entry> SettingsStore::committed_entries() const {
  std::vector<Entry> out;
  sqlite3_stmt* stmt = statements_->all;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    Entry entry;
    entry.key = column_text(stmt, 0);
    entry.integer = column_int32(stmt, 1);
    if (!entry.integer) entry.text = column_text(stmt, 1);
    out.push_back(std::move(entry));
  }
  sqlite3_reset(stmt);
  return out;
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
  std::vector<Entry> out = committed_entries();
  if (pending_.empty()) return out;
  // Writes that wait for a commit are what the game sees, so they are what a dump shows.
  std::map<std::string, Entry, std::less<>> merged;
  for (Entry& e : out) merged.emplace(e.key, std::move(e));
  for (const Pending& p : pending_) {
    if (p.deleted()) {
      merged.erase(p.key);
      continue;
    }
    merged[p.key] = Entry{p.key, p.integer, p.text.value_or("")};
  }
  out.clear();
  for (auto& [key, entry] : merged) out.push_back(std::move(entry));
  return out;
}

}  // namespace skimlark
