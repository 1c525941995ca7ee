#pragma once

// The engine's one way to read and write whole files: a whole text file read with a size cap
// that never blocks (a FIFO, a device or a directory is refused before anything is read), a file
// replaced atomically, a line appended whole, and a damaged file set aside. Every loader and
// every file of the data directory goes through these.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace skimlark {

/// Size caps of the files the programs read, in bytes.
inline constexpr std::size_t kSceneFileCap = std::size_t{512} << 20;  ///< scene files
inline constexpr std::size_t kTextAssetCap = std::size_t{64} << 20;   ///< text assets, locale JSON
inline constexpr std::size_t kScriptCap = std::size_t{16} << 20;      ///< scripts, headless or in the window
inline constexpr std::size_t kDataFileCap = std::size_t{64} << 20;    ///< the data directory's files
inline constexpr std::size_t kConfigCap = std::size_t{1} << 20;       ///< config.json

/// Whether a symbolic link as the file itself is followed or refused.
enum class Links { follow, refuse };

/// Why a read failed; `absent` when there is no file at all.
struct FileError {
  enum class Kind { none, absent, refused, failed };
  Kind kind = Kind::none;
  std::string reason;  ///< "not a regular file", "larger than the limit of 1048576 bytes", ...
  explicit operator bool() const { return kind != Kind::none; }
};

/// A folder opened once, whose files are then opened relative to it without following a symbolic
/// link anywhere on the way (the kernel's RESOLVE_BENEATH where it has it, else one component at a
/// time with O_NOFOLLOW), so that nothing swapped into the folder afterwards leads a read out of
/// it. A scene's text assets and the reloads of their files are read through one.
class AssetFolder : public std::enable_shared_from_this<AssetFolder> {
 public:
  /// Opens the folder at `path` (its own path is the caller's choice, links and all). Returns
  /// null and fills `error` when it cannot.
  static std::shared_ptr<const AssetFolder> open(const std::filesystem::path& path, FileError& error);
  ~AssetFolder();
  AssetFolder(const AssetFolder&) = delete;
  AssetFolder& operator=(const AssetFolder&) = delete;

  /// The folder's path as it was opened.
  const std::filesystem::path& path() const { return path_; }

  /// Reads all of the regular file at `relative` (at most `cap` bytes) into `out`. `relative`
  /// must stay inside the folder as written (no root, no ".." that leaves it); any symbolic
  /// link, FIFO, device or directory on the way is refused. `modified` gets the file's
  /// modification time when given.
  FileError read(const std::filesystem::path& relative, std::size_t cap, std::string& out,
                 std::timespec* modified = nullptr) const;
  /// The modification time of the regular file at `relative`, found the way `read` finds it.
  FileError modified(const std::filesystem::path& relative, std::timespec& out) const;

  /// Whether files are opened with openat2 where the kernel has it (the default) or one component
  /// at a time, as on a kernel without it; tests try both ways.
  static void use_openat2(bool use);

 private:
  AssetFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
};

/// Reads all of the regular file at `path` (at most `cap` bytes) into `out`. Never blocks, and
/// refuses anything that is not a regular file, and a symbolic link when `links` is refuse.
FileError read_whole_file(const std::filesystem::path& path, std::size_t cap, std::string& out,
                          Links links = Links::follow);

/// The same for loaders: throws LoadError "PATH: expected `what` (reason)" on any failure.
std::string load_whole_file(const std::filesystem::path& path, std::size_t cap, std::string_view what);

/// Replaces `path` with `text` atomically (a synced temporary file renamed over it, the folder
/// synced), creating the folder when missing; a symbolic link at `path` is replaced, never
/// followed. Logs an error and returns false when it cannot; the old file is then kept.
bool replace_file(const std::filesystem::path& path, std::string_view text);

/// Appends `line` and a newline in one write to the regular file `path` (created when missing,
/// never through a symbolic link, never blocking). A last line left torn by an earlier crash is
/// cut off first, so that the new line is not glued to it. Logs an error and returns false on
/// failure.
bool append_line(const std::filesystem::path& path, std::string_view line);
/// The same without the error line: returns why it failed, for callers that report it their way.
FileError try_append_line(const std::filesystem::path& path, std::string_view line);

/// Makes the entries of the folder holding `file` (a rename, a new file) durable.
void sync_folder(const std::filesystem::path& file);

/// Moves `path` to "<path>.damaged-N" (the first free N); returns where, or nullopt when it
/// cannot be moved. Logs nothing: the caller says why the file was damaged.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& path);

}  // namespace skimlark
