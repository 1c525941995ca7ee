#pragma once

// A list of components kept in the order a scan of every object's components meets them, so
// that engine phases can walk only the components they need and still visit them in creation
// order.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skimlark {

class Component;

/// Components sorted by (object creation, position among the object's components).
class OrderedComponents {
 public:
  struct Entry {
    Component* component = nullptr;
    std::uint64_t object_serial = 0;
    std::uint32_t index = 0;  ///< position among its object's components
    std::uint32_t tag = 0;    ///< free for the owner of the list
  };

  /// Adds `component`, which must come after every component of its object already in the list;
  /// returns where it went.
  /// Allocates only when the list outgrows its capacity.
  std::size_t insert(Component& component, std::uint32_t tag = 0);
  /// Drops the components of the objects being removed now, named by their creation serials
  /// (ascending); returns how many of them stood at or before `position`.
  std::size_t erase_removed(const std::vector<std::uint64_t>& removed_serials, std::size_t position = 0);

  /// Makes room for `more` components beyond those held, so that adding them allocates nothing.
  void reserve_more(std::size_t more) { entries_.reserve(entries_.size() + more); }

  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace skimlark
