#pragma once

#include <filesystem>

namespace test_support {

/// A fresh directory under the system's temporary directory, removed with everything in it when
/// the object goes away. Tests put their data directory here, never in the real home.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
