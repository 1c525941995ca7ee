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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/locale_database.h"

namespace Brambleworks::Localization::detail {

/// Texts copied into a few large blocks; views into them stay valid until Clear().
class TextArena {
 public:
  /// Room for `size` characters, to be written by the caller.
  char* Allocate(std::size_t size) {
    if (size > left_) {
      const std::size_t block = std::max(size, kBlock);
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(block));
      next_ = blocks_.back().get();
      left_ = block;
    }
    char* out = next_;
    next_ += size;
    left_ -= size;
    return out;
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
  /// into the lower. tools/locales/gen_locale_index.py computes the same for the prepared slots.
  static std::uint64_t Hash(std::string_view text) {
    static_assert(std::endian::native == std::endian::little,
                  "the prepared slots assume little-endian words");
    auto mix = [](std::uint64_t hash, std::uint64_t word) {
      hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
      return hash ^ (hash >> 32);
    };
    std::uint64_t hash = text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      hash = mix(hash, word);
    }
    if (i == text.size()) return hash;
    std::uint64_t tail = 0;
    for (std::size_t j = i; j < text.size(); ++j)
      tail |= std::uint64_t{static_cast<unsigned char>(text[j])} << (8 * (j - i));
    return mix(hash, tail);
  }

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
    auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.value == kNone) return kNone;
      if (slot.tag == tag && keyOf(slot.value) == text) return slot.value;
    }
  }

  /// Stores `value` under `text` (whose Hash is `hash`) unless the text is present; returns the
  /// number already stored under it, or kNone when `value` was stored.
  template <class KeyOf>
  std::uint32_t Insert(std::string_view text, std::uint64_t hash, std::uint32_t value, KeyOf keyOf) {
    if ((size_ + 1) * 2 > owned_.size()) Grow(keyOf);
    std::size_t mask = owned_.size() - 1;
    auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = owned_[i];
      if (slot.value == kNone) {
        slot = Slot{tag, value};
        ++size_;
        return kNone;
      }
      if (slot.tag == tag && keyOf(slot.value) == text) return slot.value;
    }
  }

 private:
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

/// Writes the lower-case form of `text` to `out` (room for text.size() characters) when the text
/// is ASCII; returns false, with `out` unspecified, for any other text, which needs the full case
/// mapping.
bool LowerAscii(std::string_view text, char* out);

}  // namespace Brambleworks::Localization::detail

namespace Brambleworks::Localization {

/// The key of `text` for lookups, lower-cased without building a string when the text is short
/// ASCII, and the index's hash of it.
class NormalizedKey {
 public:
  /// The key of `text`.
  explicit NormalizedKey(std::string_view text);
  NormalizedKey(const NormalizedKey&) = delete;
  NormalizedKey& operator=(const NormalizedKey&) = delete;

  /// The lower-case form.
  std::string_view view() const { return view_; }
  /// The index's hash of the lower-case form.
  std::uint64_t hash() const { return hash_; }

 private:
  char buffer_[96];
  std::string long_;
  std::string_view view_;
  std::uint64_t hash_ = 0;
};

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
