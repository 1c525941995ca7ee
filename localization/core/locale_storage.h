#pragma once

// Storage of LocaleDatabase: one arena for the texts it derives from its records (keys,
// name paths) and a flat hash index from those texts to record numbers. A database is filled once
// and then only read, so both are built in one pass with a few allocations and never shrink. The
// index can also read slots prepared at build time (the built-in tables), which is why its hash
// is fixed and the same on every platform.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "brambleworks/core/locale_database.h"

namespace Brambleworks::Localization::detail {

/// Texts copied into a few large blocks; views into them stay valid until Clear().
class TextArena {
 public:
  /// Room for `bytes` more characters without another allocation.
  void Reserve(std::size_t bytes) {
    if (bytes > left_) NewBlock(bytes);
  }
  /// `size` characters to be written by the caller.
  char* Allocate(std::size_t size) {
    char* out = Room(size);
    Keep(size);
    return out;
  }
  /// Room for `size` characters to be written by the caller, of which Keep then keeps the first
  /// ones (before any other call).
  char* Room(std::size_t size) {
    if (size > left_) NewBlock(std::max(size, kBlock));
    return next_;
  }
  void Keep(std::size_t size) {
    next_ += size;
    left_ -= size;
  }
  std::string_view Copy(std::string_view text) {
    if (text.empty()) return {};
    char* out = Allocate(text.size());
    std::memcpy(out, text.data(), text.size());
    return {out, text.size()};
  }
  void Clear() {
    blocks_.clear();
    next_ = nullptr;
    left_ = 0;
  }

 private:
  static constexpr std::size_t kBlock = 16 * 1024;
  void NewBlock(std::size_t size) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    left_ = size;
  }
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

/// An open-addressing hash index from texts to numbers. It stores only the numbers (and a part of
/// each hash): the caller's `keyOf(number)` gives the text of a stored number back. Slots are
/// probed linearly from the hash's low bits.
class TextIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  /// One slot: the upper half of the stored text's hash and its number (kNone: empty).
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t value = kNone;
  };

  /// A hash of 64 bits, the same on every platform: the length, then each eight bytes of the text
  /// (the last word padded with zero bytes) mixed in by a multiplication whose upper half is folded
  /// into the lower. Short keys need few steps. tools/locales/gen_locale_index.py computes the same.
  static std::uint64_t Hash(std::string_view text) {
    return Continue(Start(text.size()), text.data(), text.size());
  }
  /// The hash of a text of `size` bytes before any of its words.
  static std::uint64_t Start(std::size_t size) { return size; }
  /// Mixes in one word of eight bytes.
  static std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 32);
  }
  /// Mixes in the text's last `size` bytes from `bytes`, after the whole words before them.
  static std::uint64_t Continue(std::uint64_t hash, const char* bytes, std::size_t size) {
    static_assert(std::endian::native == std::endian::little,
                  "the prepared slots assume little-endian words");
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      hash = Mix(hash, word);
    }
    return i < size ? Mix(hash, Tail(bytes + i, size - i)) : hash;
  }
  /// The last 4 to 7 bytes as a word, as Continue reads them, from their first four and their
  /// last four bytes (which overlap): for a caller that holds those in registers.
  static std::uint64_t TailOfGroups(std::uint32_t first, std::uint32_t last, std::size_t size) {
    return first | (std::uint64_t{last} >> (8 * (8 - size))) << 32;
  }
  /// The part of a hash kept in a slot.
  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  /// Empties the index and makes room for `expected` entries.
  void Reset(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    owned_.assign(capacity, Slot{});
    slots_ = owned_;
    size_ = 0;
  }
  /// Reads `slots` (a power of two of them, holding `size` numbers, as Insert would lay them out)
  /// instead of slots of its own; they must outlive the index, which is not inserted into after.
  void Adopt(std::span<const Slot> slots, std::size_t size) {
    owned_.clear();
    slots_ = slots;
    size_ = size;
  }
  void Clear() {
    owned_.clear();
    slots_ = {};
    size_ = 0;
  }
  std::size_t size() const { return size_; }

  /// The number stored under `text` (whose Hash is `hash`), or kNone.
  template <class KeyOf>
  std::uint32_t Find(std::string_view text, std::uint64_t hash, KeyOf keyOf) const {
    if (slots_.empty()) return kNone;
    std::size_t mask = slots_.size() - 1;
    auto tag = Tag(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.value == kNone) return kNone;
      if (slot.tag == tag && keyOf(slot.value) == text) return slot.value;
    }
  }

  /// Where Insert would put `text` (whose Hash is `hash`): `found` is the number stored under
  /// it, or kNone, in which case Store(probe, value) stores a number there without probing
  /// again. Makes room first, so the probe holds until the next Prepare or Insert.
  struct Probe {
    std::size_t slot = 0;
    std::uint32_t tag = 0;
    std::uint32_t found = kNone;
  };
  template <class KeyOf>
  Probe Prepare(std::string_view text, std::uint64_t hash, KeyOf keyOf) {
    if ((size_ + 1) * 2 > owned_.size()) Grow(keyOf);
    std::size_t mask = owned_.size() - 1;
    auto tag = Tag(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = owned_[i];
      if (slot.value == kNone) return Probe{i, tag, kNone};
      if (slot.tag == tag && keyOf(slot.value) == text) return Probe{i, tag, slot.value};
    }
  }
  void Store(const Probe& probe, std::uint32_t value) {
    owned_[probe.slot] = Slot{probe.tag, value};
    ++size_;
  }

  /// Stores `value` under `text` (whose Hash is `hash`) unless the text is present; returns the
  /// number already stored under it, or kNone when `value` was stored.
  template <class KeyOf>
  std::uint32_t Insert(std::string_view text, std::uint64_t hash, std::uint32_t value, KeyOf keyOf) {
    Probe probe = Prepare(text, hash, keyOf);
    if (probe.found == kNone) Store(probe, value);
    return probe.found;
  }

 private:
  static constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  // The last 1 to 7 bytes as a word padded with zero bytes, read without a call to memcpy.
  static std::uint64_t Tail(const char* bytes, std::size_t size) {
    if (size >= 4) {
      std::uint32_t low, high;
      std::memcpy(&low, bytes, 4);
      std::memcpy(&high, bytes + size - 4, 4);
      return TailOfGroups(low, high, size);
    }
    auto byte = [bytes](std::size_t at) {
      return std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * at);
    };
    return byte(0) | byte(size / 2) | byte(size - 1);
  }
  template <class KeyOf>
  void Grow(KeyOf keyOf) {
    std::vector<Slot> old = std::move(owned_);
    Reset(std::max<std::size_t>(size_ + 1, old.size()));
    for (const Slot& slot : old) {
      if (slot.value != kNone) Insert(keyOf(slot.value), Hash(keyOf(slot.value)), slot.value, keyOf);
    }
  }

  std::vector<Slot> owned_;
  std::span<const Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace Brambleworks::Localization::detail

namespace Brambleworks::Localization {

struct LocaleDatabase::Prepared {
  std::span<const Entry> entries;
  std::span<const detail::TextIndex::Slot> byName;
  std::size_t englishNames = 0;
  std::span<const detail::TextIndex::Slot> byEnglishName;
  std::span<const detail::TextIndex::Slot> byParent;
  std::span<const ChildGroup> childGroups;
  std::span<const std::string_view> childKeys;
  // Entry numbers in the key order of each sorted view.
  std::span<const std::uint32_t> allByName, allByEnglishName, neutralByName, neutralByEnglishName,
      specificByName, specificByEnglishName;
};

struct LocaleDatabase::Indexes {
  static_assert(kNone == detail::TextIndex::kNone);
  detail::TextArena texts;
  detail::TextIndex byName;
  detail::TextIndex byEnglishName;
  detail::TextIndex byParent;
};

}  // namespace Brambleworks::Localization
