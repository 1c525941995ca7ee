#pragma once

#include <filesystem>
#include <string>

namespace test_support {

/// Why this build cannot make FIFOs, for a test that needs one to skip with; null where it can.
/// The web build's file system under node makes a plain file where mkfifo is asked for one.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kNoFifos = "the web build's file system makes no FIFOs";
#else
inline constexpr const char* kNoFifos = nullptr;
#endif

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

/// The whole content of the file at `path`, byte for byte; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

/// Replaces the file at `path` with `bytes`.
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace test_support
