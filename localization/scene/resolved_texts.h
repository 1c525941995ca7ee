#pragma once

// The texts the localization service has resolved for the current locale, by phrase: a flat
// open-addressing table of one cache line per phrase, so that a look-up found here reads that line
// and the text itself. Each entry carries the generation it was resolved in; a new generation (the
// locale, the registry or a source's texts changed) empties the table without touching it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace Brambleworks::Localization {

class ResolvedTexts {
 public:
  /// The result kept for `phrase` (whose hash is `hash`) in `generation`, or none.
  std::optional<std::optional<std::string_view>> find(std::string_view phrase, std::size_t hash,
                                                      std::uint64_t generation) const {
    if (slots_.empty() || generation != generation_) return std::nullopt;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.generation != generation) return std::nullopt;
      if (s.hash == hash && s.holds(phrase)) {
        if (!s.text) return std::optional<std::string_view>();
        return std::optional<std::string_view>(std::string_view(s.text, s.text_size));
      }
    }
  }

  /// Keeps `text` for `phrase` in `generation`, which must be the newest one given. A phrase
  /// longer than the slot's room is kept by reference: it, like `text`, must stay where it is
  /// until the generation changes.
  void insert(std::string_view phrase, std::size_t hash, std::uint64_t generation,
              std::optional<std::string_view> text) {
    constexpr std::size_t kMaxSize = UINT32_MAX;
    if (phrase.size() > kMaxSize || (text && text->size() > kMaxSize)) return;  // looked up each time
    if (generation != generation_) {
      generation_ = generation;
      count_ = 0;
    }
    if ((count_ + 1) * 2 > slots_.size()) {
      // Grown empty: the phrases kept so far are resolved again as they come.
      slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
      count_ = 0;
    }
    std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].generation == generation && !(slots_[i].hash == hash && slots_[i].holds(phrase)))
      i = (i + 1) & mask;
    Slot& s = slots_[i];
    if (s.generation != generation) ++count_;
    s.generation = generation;
    s.hash = hash;
    s.key_size = static_cast<std::uint32_t>(phrase.size());
    if (phrase.size() <= sizeof s.key)
      std::memcpy(s.key, phrase.data(), phrase.size());
    else
      s.long_key = phrase.data();
    s.text = text ? text->data() : nullptr;
    s.text_size = text ? static_cast<std::uint32_t>(text->size()) : 0;
    // An empty text has no bytes; it must still read as a text.
    if (text && !s.text) s.text = "";
  }

 private:
  struct alignas(64) Slot {
    std::uint64_t generation = 0;  // 0: never filled
    std::size_t hash = 0;
    const char* text = nullptr;  // null: no text
    std::uint32_t text_size = 0;
    std::uint32_t key_size = 0;
    union {
      char key[32];
      const char* long_key;
    };
    Slot() : key{} {}
    bool holds(std::string_view phrase) const {
      return key_size == phrase.size() &&
             std::memcmp(key_size <= sizeof key ? key : long_key, phrase.data(), phrase.size()) == 0;
    }
  };
  static_assert(sizeof(Slot) == 64);

  std::vector<Slot> slots_;
  std::uint64_t generation_ = 0;
  std::size_t count_ = 0;  // slots filled in generation_
};

}  // namespace Brambleworks::Localization
