#include "engine/settings_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <limits>
#include <map>
#include <system_error>

#include "engine/files.h"
#include "engine/load_error.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Result codes that mean the file is not a usable database (as opposed to "cannot open it").
bool is_damage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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
  return Failure{code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code), db ? sqlite3_system_errno(db) : 0};
}

// A path as the path part of a file: URI.
std::string encode_uri_path(const std::filesystem::path& file) {
  std::string out;
  for (unsigned char c : file.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The store is a regular file of the data directory: a link is not followed out of it, and a
// FIFO or device is not opened; either is moved aside (kept, not deleted) and a new store started.
void set_aside_if_not_regular(const std::filesystem::path& file) {
  std::error_code ec;
  const auto type = std::filesystem::symlink_status(file, ec).type();
  using std::filesystem::file_type;
  if (ec || type == file_type::not_found || type == file_type::regular || type == file_type::directory)
    return;
  const std::optional<std::filesystem::path> aside = set_aside(file);
  if (!aside)
    throw LoadError(file.string(), "", "a regular file for the settings store, which can be moved aside");
  default_logger().error("Settings store " + file.string() + " is not a regular file; moved it to " +
                         aside->string() + " and started a new store.");
}

// SQLite takes an empty file for a new store; say so, since it usually means lost progress.
void warn_if_empty(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0 && !ec)
    default_logger().warning("Settings store " + file.string() +
                             " is an empty file; starting a new store in it.");
}

// Runs a statement that returns no rows worth keeping.
Failure exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure_of(db, rc);
  return {};
}

// Full structural check of the file; "ok" is the only healthy answer.
Failure check_integrity(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return failure_of(db, rc);
  Failure result;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string answer = text ? text : "";
    if (answer != "ok") result = Failure{SQLITE_CORRUPT, "integrity check: " + answer};
  } else if (rc != SQLITE_DONE) {
    result = failure_of(db, rc);
  }
  sqlite3_finalize(stmt);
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

// Opens, configures and checks one connection to `file` (":memory:" when empty); returns what
// failed, with the connection closed and `db` null.
SettingsFailure SettingsStore::connect(const std::filesystem::path& file, Access access) {
  const bool in_memory = file.empty();
  int flags = SQLITE_OPEN_NOMUTEX;
  std::string name = in_memory ? ":memory:" : file.string();
  if (access == Access::write) {
    flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  } else {
    flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW;
    // A file in a folder where its log cannot be made is still read, as it stands on disk.
    if (access == Access::immutable) {
      flags |= SQLITE_OPEN_URI;
      name = "file:" + encode_uri_path(file) + "?immutable=1";
    }
  }
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  Failure failure;
  if (rc != SQLITE_OK) {
    failure = failure_of(db_, rc);
  } else {
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);
    // WAL with synchronous=NORMAL: a committed write is in the log before the call returns
    // (safe against a crash of the program); checkpoints in flush() add the fsync for power.
    if (access == Access::write)
      for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema}) {
        failure = exec(db_, sql);
        if (failure.code != SQLITE_OK) break;
      }
    if (failure.code == SQLITE_OK) failure = check_integrity(db_);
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

void SettingsStore::open(const std::filesystem::path& file) {
  file_ = file;
  const bool in_memory = file.empty();
  if (!in_memory && file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
      throw LoadError(file.string(), "",
                      "a writable directory for the settings store (" + ec.message() + ")");
  }
  if (!in_memory) {
    set_aside_if_not_regular(file);
    warn_if_empty(file);
  }

  Failure failure = connect(file, Access::write);
  if (failure.code == SQLITE_OK) return;
  if (!in_memory && !is_damage(failure.code) && std::filesystem::is_regular_file(file)) {
    // A file that cannot be written (a read-only file, folder or disk) is still the player's
    // progress: read it, and let every commit fail visibly until it can be written again.
    for (Access access : {Access::read, Access::immutable}) {
      Failure read_failure = connect(file, access);
      if (read_failure.code == SQLITE_OK) {
        access_ = access;
        default_logger().error("Settings store " + file.string() + " cannot be written (" + failure.message +
                               "); reading it as it is, and changes cannot be saved.");
        problem_ = problem_of(failure);
        return;
      }
      if (is_damage(read_failure.code)) {
        failure = read_failure;
        break;
      }
    }
  }
  if (in_memory || !is_damage(failure.code))
    throw LoadError(in_memory ? "<memory>" : file.string(), "",
                    "a settings store that can be opened (" + failure.message + ")");

  // Keep the damaged file (and its log, which belongs with it) for inspection, start afresh.
  const std::optional<std::filesystem::path> moved = set_aside(file);
  if (!moved)
    throw LoadError(file.string(), "",
                    "a damaged settings store that can be moved aside (it cannot be renamed in its folder)");
  const std::filesystem::path& aside = *moved;
  std::error_code ec;
  auto sidecar = [&](const char* suffix) {
    std::filesystem::path from = file;
    from += suffix;
    return from;
  };
  std::filesystem::path wal_aside = aside;
  wal_aside += "-wal";
  std::filesystem::rename(sidecar("-wal"), wal_aside, ec);
  std::filesystem::remove(sidecar("-shm"), ec);
  default_logger().error("Settings store " + file.string() + " is damaged (" + failure.message +
                         "); moved it to " + aside.string() + " and started a new store.");

  failure = connect(file, Access::write);
  if (failure.code != SQLITE_OK)
    throw LoadError(file.string(), "", "a settings store that can be opened (" + failure.message + ")");
  sync_folder(file);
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

SettingsFailure SettingsStore::reopen_writable() {
  sqlite3* old_db = db_;
  std::unique_ptr<Statements> old_statements = std::move(statements_);
  db_ = nullptr;
  Failure failure = connect(file_, Access::write);
  if (failure.code != SQLITE_OK) {
    db_ = old_db;
    statements_ = std::move(old_statements);
    return failure;
  }
  old_statements.reset();
  sqlite3_close_v2(old_db);
  access_ = Access::write;
  return {};
}

bool SettingsStore::commit() {
  if (pending_.empty() && problem_ == SaveProblem::none) return true;
  Failure failure;
  const std::string where =
      file_.empty() ? std::string("Settings store") : "Settings store " + file_.string();
  // A store opened read-only tries to become writable again before each commit.
  if (access_ != Access::write) failure = reopen_writable();
  const bool writable = access_ == Access::write;
  if (writable && (pending_.empty() || write_pending(failure))) {
    pending_.clear();
    if (problem_ != SaveProblem::none) default_logger().info(where + ": saved again; nothing was lost.");
    problem_ = SaveProblem::none;
    return true;
  }
  const SaveProblem now = problem_of(failure);
  // One line when saving stops (or its reason changes), not one every frame it keeps failing.
  if (now != problem_)
    default_logger().error(where + ": cannot save " + std::to_string(pending_.size()) + " changed keys (" +
                           failure.message + "); keeping them and retrying every frame.");
  problem_ = now;
  return false;
}

void SettingsStore::flush() {
  commit();
  if (file_.empty()) return;
  // A full checkpoint syncs the log, copies it into the database file and syncs that too.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  if (rc != SQLITE_OK)
    default_logger().error(std::string("Settings store: flush failed: ") + sqlite3_errmsg(db_));
  sync_folder(file_);
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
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

}  // namespace engine
