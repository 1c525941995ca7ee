#pragma once

// A private folder for the data-directory targets: each input is written as one file there,
// read by the code under test, and the folder is emptied again.

#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace fuzz {

inline const std::filesystem::path& data_dir() {
  static const std::filesystem::path dir = [] {
    char name[] = "/tmp/skimlark-fuzz-XXXXXX";
    return std::filesystem::path(::mkdtemp(name));
  }();
  return dir;
}

inline void write_input(std::string_view file_name, std::string_view bytes) {
  const std::filesystem::path file = data_dir() / file_name;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

inline void clear_data_dir() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data_dir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzz
