#pragma once

// Locale names held once: each distinct name gets a small id, and whoever keeps locale names by
// the million (a wide CSV file's header, the service's registry of which source holds each
// phrase in each locale) keeps the 32-bit id instead of a string. A service shares its pool with
// the CSV sources it loads, so a wide file's names exist once however many holders refer to them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Brambleworks::Localization {

/// A pool of interned locale names. Names are never removed, and the view of a name stays valid
/// as long as the pool does, whatever is interned later. Not thread-safe: the thread that owns
/// its holders uses it.
class LocaleNames {
 public:
  /// A name's id: dense, in the order names were first interned.
  using Id = std::uint32_t;
  /// No name.
  static constexpr Id npos = UINT32_MAX;
  /// How many names a pool holds at most.
  static constexpr std::size_t kMaxNames = std::size_t{1} << 26;

  LocaleNames() = default;
  LocaleNames(const LocaleNames&) = delete;
  LocaleNames& operator=(const LocaleNames&) = delete;

  /// The id of `name`, given it a new one when the pool does not hold it yet; `added` (when
  /// given) tells which. Throws std::length_error past kMaxNames names.
  Id intern(std::string_view name, bool* added = nullptr) { return intern(name, hash_of(name), added); }
  /// The same with `hash` = hash_of(name).
  Id intern(std::string_view name, std::size_t hash, bool* added = nullptr);
  /// The hash the pool indexes `name` by.
  static std::size_t hash_of(std::string_view name);
  /// Starts loading the index's memory where a name of hash `hash` would be, for a caller that
  /// knows the names it will intern next (a wide header: a look-up's wait for memory is most of
  /// its cost).
  void prefetch(std::size_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(hash)]);
  }
  /// The id of `name`, or npos.
  Id find(std::string_view name) const;
  /// The name with id `id` (below size()).
  std::string_view name(Id id) const;
  /// How many names the pool holds.
  std::size_t size() const { return where_.size(); }
  /// Makes room for `names` more names, so that a wide header grows the index once.
  void reserve(std::size_t names);
  /// Bytes the pool keeps on the heap.
  std::size_t held_bytes() const;

 private:
  // Names sit in chunks that never move, each with a one-to-five-byte length before it; a name's
  // place is its chunk (high bits) and its offset in the chunk (low kChunkBits bits). A name
  // longer than a chunk gets a chunk of its own size.
  static constexpr unsigned kChunkBits = 16;
  static constexpr std::size_t kChunkBytes = std::size_t{1} << kChunkBits;

  // The slot holding `name`, or the empty slot where it would go.
  std::size_t find_slot(std::string_view name, std::size_t hash) const;
  // The slot a hash starts its probe at: the hash scaled to the index's size, which need not be
  // a power of two.
  std::size_t home(std::size_t hash) const {
    // The hash's high 32 bits (all of it where size_t has 32) times the size, over 2^32.
    const std::uint64_t high = sizeof(std::size_t) > 4 ? static_cast<std::uint64_t>(hash) >> 16 >> 16 : hash;
    return static_cast<std::size_t>((high * slots_.size()) >> 32);
  }
  // A slot holds id + 1 in its low bits and six bits of the name's hash above them, so that a
  // probe reads the names of few others and touches one array.
  static constexpr unsigned kIdBits = 26;
  static constexpr std::uint32_t kIdMask = (std::uint32_t{1} << kIdBits) - 1;
  static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(hash & 0x3F) << kIdBits; }
  void place(Id id, std::size_t hash);
  void grow_index(std::size_t names);

  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t used_ = kChunkBytes;    // bytes used in the last chunk; full before the first
  std::size_t chunk_bytes_ = 0;       // bytes of every chunk together
  std::vector<std::uint32_t> where_;  // by id
  // Open addressing by TextHash, at most 2/3 full: 0 for an empty slot.
  std::vector<std::uint32_t> slots_;
};

}  // namespace Brambleworks::Localization
