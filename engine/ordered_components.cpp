#include "engine/ordered_components.h"

#include <algorithm>
#include <cassert>

#include "engine/component.h"

namespace skimlark {

std::size_t OrderedComponents::insert(Component& component, std::uint32_t tag) {
  const Object& object = component.object();
  // Nearly always its object's last component; a reused copy tracks all of its own in turn.
  const auto& list = object.components();
  std::size_t index = list.size();
  while (index > 0 && list[index - 1].get() != &component) --index;
  assert(index > 0 && "a component of its own object");
  const Entry entry{&component, object.serial_, static_cast<std::uint32_t>(index - 1), tag};
  // Components are nearly always attached to the newest object, so this is the end.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, [](const Entry& a, const Entry& b) {
    return a.object_serial != b.object_serial ? a.object_serial < b.object_serial : a.index < b.index;
  });
  const auto position = static_cast<std::size_t>(at - entries_.begin());
  entries_.insert(at, entry);
  return position;
}

std::size_t OrderedComponents::erase_removed(const std::vector<std::uint64_t>& removed_serials,
                                             std::size_t position) {
  if (removed_serials.empty()) return 0;
  std::size_t before = 0;
  std::size_t kept = 0;
  // Both lists are in serial order: one merge walk, without visiting the components.
  std::size_t next = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint64_t serial = entries_[i].object_serial;
    while (next < removed_serials.size() && removed_serials[next] < serial) ++next;
    const bool removed = next < removed_serials.size() && removed_serials[next] == serial;
    assert(removed == entries_[i].component->object().removing_ && "the serials name the removed objects");
    if (removed) {
      if (i <= position) ++before;
      continue;
    }
    entries_[kept++] = entries_[i];
  }
  entries_.resize(kept);
  return before;
}

}  // namespace skimlark
