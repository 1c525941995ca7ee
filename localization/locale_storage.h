#pragma once

// Storage helpers of LocaleDatabase: one arena for the texts it derives from its records (keys,
// name paths) and a flat hash index from those texts to record numbers. A database is filled once
// and then only read, so both are built in one pass with a few allocations and never shrink.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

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
    if (size > left_) NewBlock(std::max(size, kBlock));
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
/// each hash): the caller's `keyOf(number)` gives the text of a stored number back.
class TextIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
  /// The part of a hash kept in a slot: its upper half, or all of it where size_t has 32 bits.
  static std::uint32_t Tag(std::size_t hash) {
    const auto wide = static_cast<std::uint64_t>(hash);
    return static_cast<std::uint32_t>(sizeof(std::size_t) > 4 ? wide >> 32 : wide);
  }

  /// Empties the index and makes room for `expected` entries.
  void Reset(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    size_ = 0;
  }
  void Clear() {
    slots_.clear();
    size_ = 0;
  }
  std::size_t size() const { return size_; }

  /// The number stored under `text` (whose Hash is `hash`), or kNone.
  template <class KeyOf>
  std::uint32_t Find(std::string_view text, std::size_t hash, KeyOf keyOf) const {
    if (slots_.empty()) return kNone;
    std::size_t mask = slots_.size() - 1;
    auto tag = Tag(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.value == kNone) return kNone;
      if (slot.tag == tag && keyOf(slot.value) == text) return slot.value;
    }
  }

  /// Stores `value` under `text` (whose Hash is `hash`) unless the text is present; returns the
  /// number already stored under it, or kNone when `value` was stored.
  template <class KeyOf>
  std::uint32_t Insert(std::string_view text, std::size_t hash, std::uint32_t value, KeyOf keyOf) {
    if ((size_ + 1) * 2 > slots_.size()) Grow(keyOf);
    std::size_t mask = slots_.size() - 1;
    auto tag = Tag(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.value == kNone) {
        slot = Slot{tag, value};
        ++size_;
        return kNone;
      }
      if (slot.tag == tag && keyOf(slot.value) == text) return slot.value;
    }
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t value = kNone;
  };

  template <class KeyOf>
  void Grow(KeyOf keyOf) {
    std::vector<Slot> old = std::move(slots_);
    Reset(std::max<std::size_t>(size_ + 1, old.size()));
    for (const Slot& slot : old) {
      if (slot.value != kNone) Insert(keyOf(slot.value), Hash(keyOf(slot.value)), slot.value, keyOf);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace Brambleworks::Localization::detail
