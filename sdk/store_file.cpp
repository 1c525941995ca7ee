/*
 * Reads, replaces and appends to small files through paths the caller supplies, keeping no state
 * between calls. Replacing goes through a temporary file, so a failed write leaves the old content
 * in place, while appending writes to the file directly. A file that cannot be read is renamed out
 * of the way, and the caller learns whether the path is free for a new one.
 */
#include "sdk/store_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/log.h"

namespace sdk {

namespace {

void log_failure(std::string_view what, const std::filesystem::path& file, int error) {
  engine::default_logger().error(std::string(what) + " " + file.string() + ": " + std::strerror(error));
}

bool make_parent(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec)
    engine::default_logger().error("Cannot create " + file.parent_path().string() + ": " + ec.message());
  return !ec;
}

// Writes all of `text` to `fd`, retrying short writes.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    // A signal can interrupt the call before anything is written; the same bytes are then tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

StoreRead read_store_file(const std::filesystem::path& file, std::string& text) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return StoreRead::Absent;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buffer;
  // An empty file sets the fail bit on `buffer`, not on `in`, so it counts as read and gives an
  // empty text.
  if (in) buffer << in.rdbuf();
  if (!in || in.bad())
    return set_aside_store_file(file, "it cannot be read") ? StoreRead::Absent : StoreRead::Unusable;
  text = buffer.str();
  return StoreRead::Read;
}

bool write_store_file(const std::filesystem::path& file, std::string_view text) {
  if (!make_parent(file)) return false;
  // The temporary file sits in the same directory, hence normally on the same file system, where
  // rename replaces the target in one step.
  const std::filesystem::path temp = file.string() + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log_failure("Cannot write", temp, errno);
    return false;
  }
  // The data is synced before the rename, so that the final name does not come to point at content
  // still unwritten after a crash.
  bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  // Saved at once, because close may overwrite errno.
  int error = errno;
  // close comes first in the expression so that the descriptor is released even when writing
  // failed.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    log_failure("Cannot write", file, error);
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
  return ok;
}

bool append_store_line(const std::filesystem::path& file, std::string_view line) {
  if (!make_parent(file)) return false;
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    log_failure("Cannot append to", file, errno);
    return false;
  }
  // The newline is joined to the line first, so both go out in one write call unless it is cut
  // short.
  std::string whole(line);
  whole += '\n';
  bool ok = write_all(fd, whole);
  int error = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) log_failure("Cannot append to", file, error);
  return ok;
}

bool set_aside_store_file(const std::filesystem::path& file, std::string_view reason) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path aside = file.string() + ".damaged-" + std::to_string(n);
    // rename would replace an existing file, so taken numbers are skipped: with .damaged-1 present
    // the file becomes .damaged-2. After 999 the search gives up and the file stays where it is.
    if (std::filesystem::exists(aside, ec)) continue;
    std::filesystem::rename(file, aside, ec);
    if (ec) break;
    engine::default_logger().error("The file " + file.string() + " is damaged (" + std::string(reason) +
                                   "); it was moved to " + aside.string() + " and a new one is started.");
    return true;
  }
  engine::default_logger().error("The file " + file.string() + " is damaged (" + std::string(reason) +
                                 ") and cannot be moved aside; it is left as it is and not used.");
  return false;
}

}  // namespace sdk
