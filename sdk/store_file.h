#pragma once

// Small file helpers the stand-ins share for what they keep in the data directory: whole-file
// replacement that never leaves a half-written file, appends of whole lines, and moving a
// damaged file aside so that nothing is silently lost.

#include <filesystem>
#include <string>
#include <string_view>

namespace sdk {

enum class StoreRead {
  Read,      ///< `text` holds the file
  Absent,    ///< no file yet (or a damaged one was moved aside): start afresh
  Unusable,  ///< a file is there but can be neither read nor moved aside: do not write to it
};
/// Reads all of `file` into `text`. A file that exists but cannot be read is set aside (see
/// set_aside_store_file).
StoreRead read_store_file(const std::filesystem::path& file, std::string& text);

/// Replaces `file` with `text` atomically: writes a temporary file beside it, syncs it and
/// renames it over the old one, creating the directory when missing. Logs an error and returns
/// false when the file cannot be written; the old contents are then kept.
bool write_store_file(const std::filesystem::path& file, std::string_view text);

/// Appends `line` and a newline to `file` in one write, creating it (and its directory) when
/// missing. Logs an error and returns false on failure.
bool append_store_line(const std::filesystem::path& file, std::string_view line);

/// Moves a damaged `file` to "<file>.damaged-N" (the first free N) and logs an error naming
/// both and `reason`. False when it could not be moved: the caller must then leave it alone.
bool set_aside_store_file(const std::filesystem::path& file, std::string_view reason);

}  // namespace sdk
