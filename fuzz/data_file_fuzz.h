#pragma once

// A private folder for the data-directory targets: each input is written as one file there,
// read by the code under test, and the folder is emptied again.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace fuzz {

// In memory where the machine has one: a target that syncs its files would otherwise spend most
// of each run waiting on the disk. Removed with what it holds when the process exits.
inline const std::filesystem::path& data_dir() {
  struct Folder {
    std::filesystem::path path;
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder dir = [] {
    std::string name = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                       std::string("/skimlark-fuzz-XXXXXX");
    return Folder{std::filesystem::path(::mkdtemp(name.data()))};
  }();
  return dir.path;
}

// Writes `bytes` as the whole of `file`, quietly giving up on an error.
inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

inline void write_input(std::string_view file_name, std::string_view bytes) {
  write_file(data_dir() / file_name, bytes);
}

inline void clear_data_dir() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data_dir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzz
