#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#define SKIMLARK_HAVE_OPENAT2 1
#endif

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/load_error.h"
#include "engine/log.h"

namespace skimlark {

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
  // -1 marks no descriptor. Code that closes by hand must set it back, or the destructor would
  // close the same number again after it may have been reused.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

FileError refused(std::string reason) { return FileError{FileError::Kind::refused, std::move(reason)}; }
FileError failed(int error) { return FileError{FileError::Kind::failed, std::strerror(error)}; }

// Opens `path` without blocking and checks that it is a regular file.
FileError open_regular(const std::filesystem::path& path, int flags, Links links, Fd& out, struct stat& st) {
  // O_NONBLOCK keeps open() from waiting for a writer on a FIFO, and O_NOCTTY keeps a terminal
  // from becoming the controlling one; the type can be checked only after opening.
  flags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  out.fd = ::open(path.c_str(), flags, 0644);
  if (out.fd < 0) {
    const int error = errno;
    if (error == ENOENT) return FileError{FileError::Kind::absent, "no such file"};
    if (error == ELOOP && links == Links::refuse) return refused("a symbolic link, not a regular file");
    if (error == EISDIR) return refused("a directory, not a regular file");
    if (error == ENXIO) return refused("not a regular file");
    return failed(error);
  }
  // Asks the open descriptor, not the path, so the file checked is the one later read even if the
  // path is swapped meanwhile.
  if (::fstat(out.fd, &st) != 0) return failed(errno);
  if (S_ISDIR(st.st_mode)) return refused("a directory, not a regular file");
  if (!S_ISREG(st.st_mode)) return refused("not a regular file");
  return {};
}

std::string over_cap(std::size_t cap) { return "larger than the limit of " + std::to_string(cap) + " bytes"; }

// Reads the rest of `fd` (at most `cap` bytes; `size` is a hint) into `out`.
FileError read_all(int fd, std::size_t size, std::size_t cap, std::string& out) {
  // The size is a hint (files under /proc say 0, a file may grow): the cap bounds the read.
  std::string text;
  text.resize(size + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) {
      if (text.size() > cap) return refused(over_cap(cap));
      text.resize(std::min(cap + 1, std::max<std::size_t>(text.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > cap) return refused(over_cap(cap));
  text.resize(used);
  out = std::move(text);
  return {};
}

// Why opening a file inside an asset folder failed, from its errno.
FileError beneath_error(int error) {
  switch (error) {
    case ENOENT:
      return FileError{FileError::Kind::absent, "no such file"};
    case ELOOP:
      return refused("a symbolic link on the way; a scene's files are read without following links");
    case EXDEV:
      return refused("a path that leads out of the scene's folder");
    case ENOTDIR:
      return refused("a path through something that is not a folder");
    case EISDIR:
      return refused("a directory, not a regular file");
    case ENXIO:
      return refused("not a regular file");
    default:
      return failed(error);
  }
}

// Writes all of `text` to `fd`, retrying short writes.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool make_parent(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) default_logger().error("Cannot create " + file.parent_path().string() + ": " + ec.message());
  return !ec;
}

// The length of `fd`'s content up to and including its last newline.
std::optional<off_t> end_of_last_line(int fd, off_t size) {
  char chunk[4096];
  off_t end = size;
  while (end > 0) {
    // Walks back in chunks of 4096 bytes: a file of 5000 bytes is read from 904 first, then from 0
    // if no newline was found. For "ab\ncd" the result is 3; with no newline at all it is 0.
    const off_t start = end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
    const ssize_t n = ::pread(fd, chunk, static_cast<std::size_t>(end - start), start);
    // A short read gives no answer rather than a guess, and append_line then cuts nothing.
    if (n != end - start) return std::nullopt;
    for (ssize_t i = n; i > 0; --i)
      if (chunk[i - 1] == '\n') return start + i;
    end = start;
  }
  return 0;
}

}  // namespace

FileError read_whole_file(const std::filesystem::path& path, std::size_t cap, std::string& out, Links links) {
  Fd fd;
  struct stat st {};
  if (FileError error = open_regular(path, O_RDONLY, links, fd, st)) return error;
  if (static_cast<unsigned long long>(st.st_size) > cap) return refused(over_cap(cap));
  return read_all(fd.fd, static_cast<std::size_t>(st.st_size), cap, out);
}

std::shared_ptr<const AssetFolder> AssetFolder::open(const std::filesystem::path& path, FileError& error) {
  const std::filesystem::path folder = path.empty() ? std::filesystem::path(".") : path;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT    ? FileError{FileError::Kind::absent, "no such folder"}
            : errno == ENOTDIR ? refused("not a folder")
                               : failed(errno);
    return nullptr;
  }
  error = {};
  return std::shared_ptr<const AssetFolder>(new AssetFolder(fd, folder));
}

AssetFolder::~AssetFolder() { ::close(fd_); }

namespace {

constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Cleared for good when the kernel turns out not to have openat2.
std::atomic<bool> have_openat2{true};

// Opens `relative` (already checked to stay inside) beneath `folder` one component at a time, no
// link followed: each folder on the way with O_DIRECTORY | O_NOFOLLOW, the file with O_NOFOLLOW.
int open_by_components(int folder, const std::filesystem::path& relative) {
  std::vector<std::string> parts;
  for (const auto& part : relative)
    if (part != ".") parts.push_back(part.string());
  if (parts.empty()) {
    errno = EISDIR;
    return -1;
  }
  Fd here{::dup(folder)};
  if (here.fd < 0) return -1;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const int next = ::openat(here.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // A link on the way reads as "not a directory" on some systems: say which it was.
      const int error = errno;
      struct stat st {};
      if (error == ENOTDIR && ::fstatat(here.fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode))
        errno = ELOOP;
      else
        errno = error;
      return -1;
    }
    ::close(here.fd);
    here.fd = next;
  }
  return ::openat(here.fd, parts.back().c_str(), kFileFlags);
}

// Opens `relative` beneath `folder` without following links: openat2 where the kernel has it,
// else component by component. Returns the descriptor, or -1 with errno set.
int open_beneath(int folder, const std::filesystem::path& relative) {
#ifdef SKIMLARK_HAVE_OPENAT2
  if (have_openat2.load(std::memory_order_relaxed)) {
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(kFileFlags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
    // An older kernel, or a sandbox that filters the call: the portable way from now on.
    have_openat2.store(false, std::memory_order_relaxed);
  }
#endif
  return open_by_components(folder, relative);
}

// Whether `relative` is a path that stays inside its folder as written; its normal form in `out`.
bool stays_inside(const std::filesystem::path& relative, std::filesystem::path& out) {
  if (relative.empty() || relative.has_root_path()) return false;
  out = relative.lexically_normal();
  return !out.empty() && *out.begin() != ".." && out != ".";
}

// Opens `relative` beneath `folder` into `fd` and checks it is a regular file. The check is on
// the descriptor that is then read, so a swap after the open changes nothing.
FileError open_regular_beneath(int folder, const std::filesystem::path& relative, Fd& fd, struct stat& st) {
  std::filesystem::path inside;
  if (!stays_inside(relative, inside)) return refused("a path that leads out of the scene's folder");
  fd.fd = open_beneath(folder, inside);
  if (fd.fd < 0) return beneath_error(errno);
  if (::fstat(fd.fd, &st) != 0) return failed(errno);
  if (S_ISDIR(st.st_mode)) return refused("a directory, not a regular file");
  if (!S_ISREG(st.st_mode)) return refused("not a regular file");
  return {};
}

}  // namespace

void AssetFolder::use_openat2(bool use) { have_openat2.store(use, std::memory_order_relaxed); }

FileError AssetFolder::read(const std::filesystem::path& relative, std::size_t cap, std::string& out,
                            std::timespec* modified) const {
  Fd fd;
  struct stat st {};
  if (FileError error = open_regular_beneath(fd_, relative, fd, st)) return error;
  if (modified) *modified = st.st_mtim;
  if (static_cast<unsigned long long>(st.st_size) > cap) return refused(over_cap(cap));
  return read_all(fd.fd, static_cast<std::size_t>(st.st_size), cap, out);
}

FileError AssetFolder::modified(const std::filesystem::path& relative, std::timespec& out) const {
  Fd fd;
  struct stat st {};
  if (FileError error = open_regular_beneath(fd_, relative, fd, st)) return error;
  out = st.st_mtim;
  return {};
}

std::string load_whole_file(const std::filesystem::path& path, std::size_t cap, std::string_view what) {
  std::string text;
  if (FileError error = read_whole_file(path, cap, text))
    throw LoadError(path.string(), "", std::string(what) + " (" + error.reason + ")");
  return text;
}

bool replace_file(const std::filesystem::path& path, std::string_view text) {
  if (!make_parent(path)) return false;
  std::filesystem::path temp = path;
  temp += ".tmp";
  // Whatever is at the temporary name (a leftover, a link planted there) is replaced, not used.
  ::unlink(temp.c_str());
  // O_EXCL makes creation fail if something takes the name again after the unlink. The fsync comes
  // before the rename, so that a crash does not leave the new name on unwritten data.
  Fd fd{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
  bool ok = fd.fd >= 0 && write_all(fd.fd, text) && ::fsync(fd.fd) == 0;
  int error = errno;
  if (fd.fd >= 0) {
    // close() stands first so that it runs even when writing failed.
    ok = ::close(fd.fd) == 0 && ok;
    fd.fd = -1;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    default_logger().error("Cannot write " + path.string() + ": " + std::strerror(error));
    ::unlink(temp.c_str());
    return false;
  }
  sync_folder(path);
  return true;
}

bool append_line(const std::filesystem::path& path, std::string_view line) {
  FileError error = try_append_line(path, line);
  if (error) default_logger().error("Cannot append to " + path.string() + ": " + error.reason);
  return !error;
}

FileError try_append_line(const std::filesystem::path& path, std::string_view line) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return FileError{FileError::Kind::failed, "cannot create its folder: " + ec.message()};
  Fd fd;
  struct stat st {};
  if (FileError error = open_regular(path, O_RDWR | O_CREAT | O_APPEND, Links::refuse, fd, st)) return error;
  if (st.st_size > 0) {
    const std::optional<off_t> whole = end_of_last_line(fd.fd, st.st_size);
    if (whole && *whole != st.st_size) {
      default_logger().warning("Cut a torn last line of " + std::to_string(st.st_size - *whole) +
                               " bytes off " + path.string() + " (left by an interrupted write).");
      if (::ftruncate(fd.fd, *whole) != 0) return failed(errno);
    }
  }
  std::string whole(line);
  whole += '\n';
  bool ok = write_all(fd.fd, whole);
  const int error = errno;
  ok = ::close(fd.fd) == 0 && ok;
  fd.fd = -1;
  if (!ok) return failed(error);
  return {};
}

void sync_folder(const std::filesystem::path& file) {
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  Fd fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // A failure here is dropped, so replace_file still reports success once its rename is done.
  if (fd.fd >= 0) ::fsync(fd.fd);
}

std::optional<std::filesystem::path> set_aside(const std::filesystem::path& path) {
  for (int n = 1; n < 10000; ++n) {
    std::filesystem::path aside = path;
    aside += ".damaged-" + std::to_string(n);
    std::error_code ec;
    // symlink_status sees a dangling link as a taken name, so the rename does not replace it; a
    // status error also moves on to the next number.
    if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found) continue;
    std::filesystem::rename(path, aside, ec);
    if (ec) return std::nullopt;
    return aside;
  }
  return std::nullopt;
}

}  // namespace skimlark
