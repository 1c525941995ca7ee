#pragma once

// The table every translation source fills: phrase -> locale name -> text, both levels kept in
// insertion order, plus the problems a file parser reports about the rows it skipped.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Brambleworks::Localization::Source {

/// Hash for text keys that also accepts string_view, so look-ups build no string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

/// A map from text to V that iterates in insertion order. Keys are compared exactly. Pointers
/// to values stay valid until the next insertion or removal.
template <class V>
class OrderedTextMap {
 public:
  using Entry = std::pair<std::string, V>;

  /// The value under `key`, or null.
  V* find(std::string_view key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* find(std::string_view key) const { return const_cast<OrderedTextMap*>(this)->find(key); }
  bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }

  /// Adds `key` -> `value` at the end when `key` is absent. Returns the stored value and
  /// whether it was added.
  std::pair<V*, bool> try_emplace(std::string_view key, V value = V{}) {
    if (V* existing = find(key)) return {existing, false};
    entries_.emplace_back(std::string(key), std::move(value));
    index_.emplace(entries_.back().first, entries_.size() - 1);
    return {&entries_.back().second, true};
  }
  /// The value under `key`, added (default-constructed) at the end when absent.
  V& operator[](std::string_view key) { return *try_emplace(key).first; }
  /// Stores `value` under `key`: replaces the value in place when present, else appends.
  void set(std::string_view key, V value) { *try_emplace(key).first = std::move(value); }
  /// Removes `key`; the others keep their order. Returns whether it was present.
  bool erase(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [k, i] : index_)
      if (i > at) --i;
    return true;
  }
  /// Moves the value under `from` to `to`, in `from`'s place; when `to` is present already, its
  /// value is replaced and `from` removed. Returns whether `from` was present.
  bool rename(std::string_view from, std::string_view to) {
    auto it = index_.find(from);
    if (it == index_.end()) return false;
    if (from == to) return true;
    std::size_t at = it->second;
    if (V* existing = find(to)) {
      *existing = std::move(entries_[at].second);
      erase(from);
      return true;
    }
    index_.erase(it);
    entries_[at].first = std::string(to);
    index_.emplace(entries_[at].first, at);
    return true;
  }
  void clear() {
    entries_.clear();
    index_.clear();
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  /// Keys in insertion order (a copy, so the map may change while the caller walks it).
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
  }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const OrderedTextMap& a, const OrderedTextMap& b) {
    return a.entries_ == b.entries_;
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index_;
};

/// Texts of one phrase: locale name -> text.
using LocaleTexts = OrderedTextMap<std::string>;
/// phrase -> locale name -> text.
using TranslationTable = OrderedTextMap<LocaleTexts>;

/// Something wrong in a translation file: where (file as given, 1-based line) and what to fix.
struct ParseProblem {
  std::string file;
  int line = 0;
  std::string reason;
  /// "file:line: reason", the form log lines use.
  std::string to_string() const;
  friend bool operator==(const ParseProblem&, const ParseProblem&) = default;
};

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

/// Removes a leading UTF-8 byte-order mark, if any.
std::string_view strip_utf8_bom(std::string_view text);

}  // namespace Brambleworks::Localization::Source
