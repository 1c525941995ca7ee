#pragma once

// The table every translation source fills: phrase -> locale name -> text, both levels kept in
// insertion order, plus the problems a file parser reports about the rows it skipped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Brambleworks::Localization::Source {

/// Hash for text keys that also accepts string_view, so look-ups build no string. Phrase keys are
/// short, so it reads them eight bytes at a time and mixes each word with one multiplication: a
/// few nanoseconds less than the standard library's byte hash on every look-up.
struct TextHash {
  /// Lets unordered containers look up by string_view.
  using is_transparent = void;
  /// The hash of `text`.
  std::size_t operator()(std::string_view text) const noexcept {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = 0x243F6A8885A308D3ULL ^ (n * kMultiplier);
    for (; n >= 8; n -= 8, p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      h = (h ^ word) * kMultiplier;
      h ^= h >> 29;
    }
    if (n > 0) {
      // The rest without a byte loop: the text's last eight bytes when it has them, else two
      // overlapping four-byte reads, else its first, middle and last bytes.
      std::uint64_t word;
      if (text.size() >= 8) {
        std::memcpy(&word, text.data() + text.size() - 8, 8);
      } else if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        word = (std::uint64_t{first} << 32) | last;
      } else {
        word = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
               (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
               static_cast<unsigned char>(p[n - 1]);
      }
      h = (h ^ word) * kMultiplier;
      h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
  }
};

/// A map from text to V that iterates in insertion order. Keys are compared exactly. Pointers
/// to values stay valid until the next insertion or removal.
///
/// Look-ups are on the hot path of every translation, so the index is a flat open-addressing
/// table of (hash, position) slots, and a caller that looks the same key up in several maps
/// (the service, then the source) computes its hash once (`hash_of`). Small maps, like the
/// locales of one phrase, are scanned instead of hashed.
template <class V>
class OrderedTextMap {
 public:
  /// One key and its value.
  using Entry = std::pair<std::string, V>;

  /// The hash the map indexes `key` by (TextHash).
  static std::size_t hash_of(std::string_view key) { return TextHash{}(key); }

  /// The value under `key`, or null.
  ///@{
  V* find(std::string_view key) {
    return entries_.size() <= kScanLimit ? scan(key) : find(key, hash_of(key));
  }
  const V* find(std::string_view key) const { return const_cast<OrderedTextMap*>(this)->find(key); }
  ///@}
  /// The same, with `hash` = hash_of(key).
  ///@{
  V* find(std::string_view key, std::size_t hash) {
    if (entries_.size() <= kScanLimit) return scan(key);
    std::size_t slot = find_slot(key, hash);
    return slots_[slot].position == kEmpty ? nullptr : &entries_[slots_[slot].position].second;
  }
  const V* find(std::string_view key, std::size_t hash) const {
    return const_cast<OrderedTextMap*>(this)->find(key, hash);
  }
  ///@}
  /// The entry (key and value) under `key`, with `hash` = hash_of(key), or null.
  const Entry* find_entry(std::string_view key, std::size_t hash) const {
    if (entries_.size() <= kScanLimit) {
      for (const Entry& e : entries_)
        if (e.first == key) return &e;
      return nullptr;
    }
    std::size_t slot = find_slot(key, hash);
    return slots_[slot].position == kEmpty ? nullptr : &entries_[slots_[slot].position];
  }
  /// Whether the map has `key`.
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  /// The position of `key` in insertion order, or npos. Positions change only when a key is
  /// erased or the map cleared.
  std::size_t position_of(std::string_view key) const {
    if (entries_.size() <= kScanLimit) {
      for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return i;
      return npos;
    }
    std::size_t slot = find_slot(key, hash_of(key));
    return slots_[slot].position == kEmpty ? npos : slots_[slot].position;
  }
  /// The entry at `position` (below size()).
  ///@{
  Entry& at(std::size_t position) { return entries_[position]; }
  const Entry& at(std::size_t position) const { return entries_[position]; }
  ///@}
  /// No position.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// Adds `key` -> `value` at the end when `key` is absent. Returns the stored value and
  /// whether it was added.
  std::pair<V*, bool> try_emplace(std::string_view key, V value = V{}) {
    if (V* existing = find(key)) return {existing, false};
    entries_.emplace_back(std::string(key), std::move(value));
    if (entries_.size() > kScanLimit) {
      if ((entries_.size() + 1) * 2 > slots_.size())
        rebuild();
      else
        place(hash_of(entries_.back().first), entries_.size() - 1);
    }
    return {&entries_.back().second, true};
  }
  /// The value under `key`, added (default-constructed) at the end when absent.
  V& operator[](std::string_view key) { return *try_emplace(key).first; }
  /// Stores `value` under `key`: replaces the value in place when present, else appends.
  void set(std::string_view key, V value) { *try_emplace(key).first = std::move(value); }
  /// Removes `key`; the others keep their order. Returns whether it was present.
  bool erase(std::string_view key) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        rebuild();
        return true;
      }
    return false;
  }
  /// Removes `key` in constant time by moving the last entry into its place, so the order of
  /// the others changes; for maps whose order nobody reads. Returns whether it was present.
  bool erase_unordered(std::string_view key) {
    const std::size_t hash = hash_of(key);
    std::size_t position;
    if (entries_.size() <= kScanLimit) {
      position = position_of(key);
      if (position == npos) return false;
    } else {
      std::size_t slot = find_slot(key, hash);
      if (slots_[slot].position == kEmpty) return false;
      position = slots_[slot].position;
      unplace(slot);
    }
    const std::size_t last = entries_.size() - 1;
    if (position != last) {
      if (!slots_.empty())
        slots_[find_slot(entries_[last].first, hash_of(entries_[last].first))].position =
            static_cast<std::uint32_t>(position);
      entries_[position] = std::move(entries_[last]);
    }
    entries_.pop_back();
    if (entries_.size() <= kScanLimit) slots_.clear();
    return true;
  }
  /// Moves the value under `from` to `to`, in `from`'s place; when `to` is present already, its
  /// value is replaced and `from` removed. Returns whether `from` was present.
  bool rename(std::string_view from, std::string_view to) {
    V* value = find(from);
    if (!value) return false;
    if (from == to) return true;
    if (V* existing = find(to)) {
      *existing = std::move(*value);
      erase(from);
      return true;
    }
    for (Entry& e : entries_)
      if (e.first == from) e.first = std::string(to);
    rebuild();
    return true;
  }
  /// Removes every entry.
  void clear() {
    entries_.clear();
    slots_.clear();
  }
  /// Gives back the room kept for further insertions (a table that is filled once and then read).
  void shrink_to_fit() { entries_.shrink_to_fit(); }
  /// Calls f(V&) for every value, in insertion order.
  template <class F>
  void for_each_value(F&& f) {
    for (Entry& e : entries_) f(e.second);
  }

  /// How many entries.
  std::size_t size() const { return entries_.size(); }
  /// Whether there are none.
  bool empty() const { return entries_.empty(); }
  /// Keys in insertion order (a copy, so the map may change while the caller walks it).
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
  }
  /// The entries in insertion order, as a range.
  ///@{
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  ///@}

  /// The same entries in the same order.
  friend bool operator==(const OrderedTextMap& a, const OrderedTextMap& b) {
    return a.entries_ == b.entries_;
  }

 private:
  static constexpr std::size_t kScanLimit = 8;
  // Eight bytes a slot, the hash's low half beside the position, so that a wide table's index
  // stays half the size in the cache; the low half is all a slot's home needs below 2^32 slots.
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = kEmpty;
  };

  V* scan(std::string_view key) {
    for (Entry& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  // The slot holding `key`, or the empty slot where it would go.
  std::size_t find_slot(std::string_view key, std::size_t hash) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.position == kEmpty ||
          (s.hash == static_cast<std::uint32_t>(hash) && entries_[s.position].first == key))
        return i;
    }
  }
  void place(std::size_t hash, std::size_t position) {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].position != kEmpty) i = (i + 1) & mask;
    slots_[i] = Slot{static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(position)};
  }
  // Empties `slot`, moving later slots of its probe run back so that every key stays reachable
  // from its home slot without a gap.
  void unplace(std::size_t slot) {
    std::size_t mask = slots_.size() - 1;
    std::size_t hole = slot;
    for (std::size_t i = (hole + 1) & mask; slots_[i].position != kEmpty; i = (i + 1) & mask) {
      std::size_t home = slots_[i].hash & mask;
      // Moves back when its home is not within (hole, i], going round the end.
      bool between = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
      if (!between) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole] = Slot{};
  }
  // Re-indexes every entry, at most half full; small maps keep no index.
  void rebuild() {
    slots_.clear();
    if (entries_.size() <= kScanLimit) return;
    std::size_t capacity = 16;
    while (capacity < entries_.size() * 2 + 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    for (std::size_t i = 0; i < entries_.size(); ++i) place(hash_of(entries_[i].first), i);
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
};

/// Texts of one phrase: locale name -> text.
using LocaleTexts = OrderedTextMap<std::string>;
/// phrase -> locale name -> text.
using TranslationTable = OrderedTextMap<LocaleTexts>;

/// Something wrong in a translation file: where (file as given, 1-based line) and what to fix.
struct ParseProblem {
  std::string file;    ///< the file as given
  int line = 0;        ///< 1-based
  std::string reason;  ///< what is wrong and what becomes of it
  /// "file:line: reason", the form log lines use.
  std::string to_string() const;
  /// Member by member.
  friend bool operator==(const ParseProblem&, const ParseProblem&) = default;
};

/// How many problems of one file a parse keeps to be logged; the rest are only counted, so that a
/// file of millions of bad rows costs neither millions of log lines nor their memory.
inline constexpr std::size_t kListedProblems = 100;

/// Appends `problem` to `listed` while it holds fewer than kListedProblems, else counts it in
/// `unlisted`.
void add_problem(std::vector<ParseProblem>& listed, std::size_t& unlisted, ParseProblem problem);

/// Bytes of a cell a problem text quotes at most.
inline constexpr std::size_t kQuotedCellBytes = 200;
/// `cell` as a problem text quotes it: in single quotes, and for a longer cell only its first
/// kQuotedCellBytes bytes (cut on a character boundary) and the cell's length, so that a
/// megabyte cell gives a short problem line.
std::string quoted_cell(std::string_view cell);

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

/// Removes a leading UTF-8 byte-order mark, if any.
std::string_view strip_utf8_bom(std::string_view text);

}  // namespace Brambleworks::Localization::Source
