// The catalogue of placeable controls: control id -> factory, height share and menu label, plus
// a tree of named groups that orders the ids for the user tab's "+" menu. UI thread only: built,
// copied and read while the editor builds its controls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IControl;
struct IRECT;

namespace yarvo::ui
{

class ControlRegistry
{
public:
  /// Creates a new control laid out in the rectangle; the caller attaches it to the graphics
  /// object, which then owns it.
  using Factory = std::function<IControl*(const IRECT&)>;

  struct Entry
  {
    Factory factory;
    float size = 0.0f; ///< share of a user-tab column's height the control asks for
    std::string label; ///< "+" menu text
    /// Narrowest rectangle (pixels) in which the control keeps its texts whole, at no less than
    /// 0.8 of their size and clear of its edges; a user-tab column is never laid out narrower.
    float minWidth = 0.0f;
    /// Least height (pixels) in which the control keeps its texts whole and apart and its dial or
    /// bar big enough to see and grab; a user-tab column never stacks it lower.
    float minHeight = 0.0f;
  };

  struct IdEntry
  {
    int32_t id;
    Entry entry;
  };

  struct Node
  {
    struct Child
    {
      static constexpr int32_t kControl = 0;
      static constexpr int32_t kGroup = 1;

      int32_t kind = kControl;
      int32_t id = 0; ///< the control id (kind 0); 0 for a group
      std::shared_ptr<Node> group; ///< the subgroup (kind 1); empty for a control
    };

    std::string name;
    std::vector<Child> children;
  };

  ControlRegistry() = default;
  /// Copies the entries and the root's children; subgroup nodes are shared with `other`.
  ControlRegistry(const ControlRegistry& other);
  ControlRegistry(ControlRegistry&& other) noexcept;
  ControlRegistry& operator=(const ControlRegistry& other);
  ControlRegistry& operator=(ControlRegistry&& other) noexcept;
  ~ControlRegistry() = default;

  /// Appends the entry and a leaf for `id` to the group being filled (the root outside `group`).
  void add(int32_t id, const Entry& entry);
  void add(int32_t id, Entry&& entry);

  /// Appends a new group called `name` to the group being filled, then runs `filler` with the
  /// new group as the target of `add` and `group`, so groups nest. The group keeps its place
  /// even when `filler` adds nothing. An empty filler throws std::bad_function_call after the
  /// group was appended; the target is restored either way.
  void group(std::string name, const std::function<void()>& filler);

  /// The first entry with `id`, or nullptr.
  const Entry* find(int32_t id) const;
  Entry* find(int32_t id);
  /// Replaces the factory of the first entry with `id` (size and label stay); false when there
  /// is no such entry.
  bool setFactory(int32_t id, Factory factory);
  /// Calls the factory of the first entry with `id`. An id without an entry gives nullptr; an
  /// entry with an empty factory throws std::bad_function_call.
  IControl* create(int32_t id, const IRECT& bounds) const;

  const std::vector<IdEntry>& entries() const { return mEntries; }
  const Node& root() const { return mRoot; }

private:
  std::vector<IdEntry> mEntries;
  Node mRoot;
  Node* mCurrent = &mRoot;
};

} // namespace yarvo::ui
