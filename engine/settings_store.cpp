#include "engine/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <limits>
#include <system_error>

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

struct Failure {
  int code = SQLITE_OK;
  std::string message;
};

Failure failure_of(sqlite3* db, int code) {
  return Failure{code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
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

void sync_directory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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

  ~Statements() {
    for (sqlite3_stmt* s : {get, set, remove, all}) sqlite3_finalize(s);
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
    };
    for (const auto& item : list) {
      int rc = sqlite3_prepare_v3(db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.slot, nullptr);
      if (rc != SQLITE_OK) return failure_of(db, rc);
    }
    return {};
  }
};

namespace {

// Steps a write statement to its end and resets it; logs what went wrong.
void run_write(sqlite3* db, sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE)
    default_logger().error("Settings store: cannot " + std::string(what) + " '" + std::string(key) +
                           "': " + sqlite3_errmsg(db));
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

}  // namespace

SettingsStore::SettingsStore() { open({}); }

SettingsStore::SettingsStore(const std::filesystem::path& file) { open(file); }

SettingsStore::~SettingsStore() {
  statements_.reset();
  if (db_) sqlite3_close_v2(db_);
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

  // Opens, configures and checks one file; returns what failed, with the connection closed.
  auto attempt = [&]() -> Failure {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(in_memory ? ":memory:" : file.c_str(), &db_, flags, nullptr);
    Failure failure;
    if (rc != SQLITE_OK) {
      failure = failure_of(db_, rc);
    } else {
      sqlite3_busy_timeout(db_, 2000);
      sqlite3_extended_result_codes(db_, 1);
      // WAL with synchronous=NORMAL: a committed write is in the log before the call returns
      // (safe against a crash of the program); checkpoints in flush() add the fsync for power.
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
    if (failure.code != SQLITE_OK) {
      statements_.reset();
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
    return failure;
  };

  Failure failure = attempt();
  if (failure.code == SQLITE_OK) return;
  if (in_memory || !is_damage(failure.code))
    throw LoadError(in_memory ? "<memory>" : file.string(), "",
                    "a settings store that can be opened (" + failure.message + ")");

  // Keep the damaged file (and its log, which belongs with it) for inspection, start afresh.
  std::filesystem::path aside;
  for (int n = 1;; ++n) {
    aside = file;
    aside += ".damaged-" + std::to_string(n);
    std::error_code exists_ec;
    if (!std::filesystem::exists(aside, exists_ec)) break;
  }
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec)
    throw LoadError(file.string(), "",
                    "a damaged settings store that can be moved aside (" + ec.message() + ")");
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

  failure = attempt();
  if (failure.code != SQLITE_OK)
    throw LoadError(file.string(), "", "a settings store that can be opened (" + failure.message + ")");
  sync_directory(file.parent_path());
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

bool SettingsStore::has_key(std::string_view key) const {
  bool found = false;
  look_up(statements_->get, key, [&](sqlite3_stmt*) { found = true; });
  return found;
}

std::int32_t SettingsStore::get_int(std::string_view key, std::int32_t fallback) const {
  std::int32_t result = fallback;
  look_up(statements_->get, key,
          [&](sqlite3_stmt* row) { result = column_int32(row, 0).value_or(fallback); });
  return result;
}

std::string SettingsStore::get_string(std::string_view key, std::string_view fallback) const {
  std::string result(fallback);
  look_up(statements_->get, key, [&](sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) == SQLITE_TEXT) result = column_text(row, 0);
  });
  return result;
}

void SettingsStore::set_int(std::string_view key, std::int32_t value) {
  bind_text(statements_->set, 1, key);
  sqlite3_bind_int(statements_->set, 2, value);
  run_write(db_, statements_->set, "write", key);
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
  bind_text(statements_->set, 1, key);
  bind_text(statements_->set, 2, value);
  run_write(db_, statements_->set, "write", key);
}

void SettingsStore::delete_key(std::string_view key) {
  sqlite3_stmt* stmt = statements_->remove;
  bind_text(stmt, 1, key);
  run_write(db_, stmt, "delete", key);
}

void SettingsStore::flush() {
  if (file_.empty()) return;
  // A full checkpoint syncs the log, copies it into the database file and syncs that too.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  if (rc != SQLITE_OK)
    default_logger().error(std::string("Settings store: flush failed: ") + sqlite3_errmsg(db_));
  sync_directory(file_.parent_path());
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
  return out;
}

}  // namespace engine
