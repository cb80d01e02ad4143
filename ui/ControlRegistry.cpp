// The catalogue of placeable controls. UI thread only.
#include "ui/ControlRegistry.h"

#include <algorithm>
#include <utility>

namespace yarvo::ui
{

// mCurrent is not copied, so its default member initializer points it at this object's own root.
// Subgroup nodes are held by shared_ptr, so the copy shares them with other.
ControlRegistry::ControlRegistry(const ControlRegistry& other)
  : mEntries(other.mEntries),
    mRoot(other.mRoot)
{}

ControlRegistry::ControlRegistry(ControlRegistry&& other) noexcept
  : mEntries(std::move(other.mEntries)),
    mRoot(std::move(other.mRoot))
{
  // Whatever group other was filling, its later add and group calls now land in its own moved-from
  // root, not in a node it no longer holds.
  other.mCurrent = &other.mRoot;
}

ControlRegistry& ControlRegistry::operator=(const ControlRegistry& other)
{
  if (this != &other)
  {
    mEntries = other.mEntries;
    mRoot = other.mRoot;
    // Never take other's target: a copy made inside a filler still adds to its own root.
    mCurrent = &mRoot;
  }
  return *this;
}

ControlRegistry& ControlRegistry::operator=(ControlRegistry&& other) noexcept
{
  if (this != &other)
  {
    mEntries = std::move(other.mEntries);
    mRoot = std::move(other.mRoot);
    mCurrent = &mRoot;
    other.mCurrent = &other.mRoot;
  }
  return *this;
}

void ControlRegistry::add(int32_t id, const Entry& entry) { add(id, Entry(entry)); }

void ControlRegistry::add(int32_t id, Entry&& entry)
{
  mEntries.push_back(IdEntry{id, std::move(entry)});
  // Duplicate ids are kept as separate entries and leaves; find, setFactory and create only ever
  // reach the first of them.
  mCurrent->children.push_back(Node::Child{Node::Child::kControl, id, nullptr});
}

void ControlRegistry::group(std::string name, const std::function<void()>& filler)
{
  auto node = std::make_shared<Node>();
  node->name = std::move(name);
  Node* const outer = mCurrent;
  // The leaf goes in before filler runs, so the group keeps its place in menu order even when
  // filler adds nothing or throws. The shared_ptr in outer's children keeps node alive for the
  // node.get() below.
  outer->children.push_back(Node::Child{Node::Child::kGroup, 0, node});

  // Restore the outer target even when the filler throws.
  struct Restore
  {
    Node*& current;
    Node* saved;
    ~Restore() { current = saved; }
  } restore{mCurrent, outer};
  mCurrent = node.get();
  filler();
}

const ControlRegistry::Entry* ControlRegistry::find(int32_t id) const
{
  const auto it = std::find_if(mEntries.begin(), mEntries.end(), [id](const IdEntry& e) { return e.id == id; });
  return it == mEntries.end() ? nullptr : &it->entry;
}

ControlRegistry::Entry* ControlRegistry::find(int32_t id) { return const_cast<Entry*>(std::as_const(*this).find(id)); }

bool ControlRegistry::setFactory(int32_t id, Factory factory)
{
  Entry* entry = find(id);
  if (entry == nullptr)
    return false;
  entry->factory = std::move(factory);
  return true;
}

IControl* ControlRegistry::create(int32_t id, const IRECT& bounds) const
{
  const Entry* entry = find(id);
  return entry == nullptr ? nullptr : entry->factory(bounds);
}

} // namespace yarvo::ui
