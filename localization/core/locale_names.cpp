#include "brambleworks/core/locale_names.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "brambleworks/core/translation_table.h"

namespace Brambleworks::Localization {

namespace {

// The length prefix: seven bits a byte, low bits first, the high bit set on all but the last.
std::size_t put_length(char* out, std::size_t length) {
  std::size_t n = 0;
  while (length >= 0x80) {
    out[n++] = static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  out[n++] = static_cast<char>(length);
  return n;
}

std::string_view read_name(const char* at) {
  std::size_t length = 0;
  unsigned shift = 0;
  std::size_t n = 0;
  for (;;) {
    auto byte = static_cast<unsigned char>(at[n++]);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
    shift += 7;
  }
  return std::string_view(at + n, length);
}

}  // namespace

std::string_view LocaleNames::name(Id id) const {
  const std::uint32_t at = where_[id];
  return read_name(chunks_[at >> kChunkBits].get() + (at & (kChunkBytes - 1)));
}

std::size_t LocaleNames::find_slot(std::string_view name, std::size_t hash) const {
  const std::uint32_t tag = tag_of(hash);
  for (std::size_t i = home(hash);;) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0 || ((slot & ~kIdMask) == tag && this->name((slot & kIdMask) - 1) == name)) return i;
    if (++i == slots_.size()) i = 0;
  }
}

LocaleNames::Id LocaleNames::find(std::string_view name) const {
  if (slots_.empty()) return npos;
  const std::uint32_t slot = slots_[find_slot(name, Source::TextHash{}(name))];
  return slot == 0 ? npos : (slot & kIdMask) - 1;
}

void LocaleNames::place(Id id, std::size_t hash) {
  std::size_t i = home(hash);
  while (slots_[i] != 0)
    if (++i == slots_.size()) i = 0;
  slots_[i] = (id + 1) | tag_of(hash);
}

void LocaleNames::grow_index(std::size_t names) {
  // At most 2/3 full (a wide header's names are all new, and a new name's probe runs to an
  // empty slot), and grown by half at least, so that adding names one by one rebuilds the
  // index a few times only.
  const std::size_t capacity =
      std::max<std::size_t>({16, names + names / 2 + 1, slots_.size() + slots_.size() / 2});
  if (names < slots_.size() * 2 / 3) return;
  slots_.assign(capacity, 0);
  for (Id id = 0; id < where_.size(); ++id) place(id, Source::TextHash{}(name(id)));
}

void LocaleNames::reserve(std::size_t names) {
  // With a little room beyond: the names a service adds after a wide file's (its current
  // locale's) then need no copy of a table made for a million.
  const std::size_t total = where_.size() + names;
  where_.reserve(total + total / 64 + 16);
  grow_index(total + total / 64 + 16);
}

std::size_t LocaleNames::hash_of(std::string_view name) { return Source::TextHash{}(name); }

LocaleNames::Id LocaleNames::intern(std::string_view name, std::size_t hash, bool* added) {
  if (added) *added = false;
  if (!slots_.empty()) {
    const std::uint32_t slot = slots_[find_slot(name, hash)];
    if (slot != 0) return (slot & kIdMask) - 1;
  }
  if (added) *added = true;
  if (where_.size() + 1 >= kMaxNames) throw std::length_error("too many locale names");
  const std::size_t need = name.size() + 5;
  std::uint32_t at;
  if (need > kChunkBytes) {
    // A chunk of its own, which the chunk after it does not share.
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(need));
    chunk_bytes_ += need;
    used_ = kChunkBytes;
    at = static_cast<std::uint32_t>((chunks_.size() - 1) << kChunkBits);
  } else {
    if (used_ + need > kChunkBytes) {
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
      chunk_bytes_ += kChunkBytes;
      used_ = 0;
    }
    at = static_cast<std::uint32_t>(((chunks_.size() - 1) << kChunkBits) | used_);
  }
  if (chunks_.size() > (std::size_t{1} << (32 - kChunkBits)))
    throw std::length_error("locale names too long");
  char* out = chunks_.back().get() + (at & (kChunkBytes - 1));
  const std::size_t prefix = put_length(out, name.size());
  if (!name.empty()) std::memcpy(out + prefix, name.data(), name.size());
  if (need <= kChunkBytes) used_ += prefix + name.size();
  const Id id = static_cast<Id>(where_.size());
  where_.push_back(at);
  if (where_.size() > slots_.size() * 2 / 3)
    grow_index(where_.size());
  else
    place(id, hash);
  return id;
}

std::size_t LocaleNames::held_bytes() const {
  return chunk_bytes_ + chunks_.capacity() * sizeof(chunks_[0]) + where_.capacity() * sizeof(std::uint32_t) +
         slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace Brambleworks::Localization
