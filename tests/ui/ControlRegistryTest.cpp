/*
 * These tests cover the control registry apart from the graphics layer. Each entry pairs an id
 * with a factory, a size and a label. group(name, filler) adds a named node, then runs filler with
 * that node as the place where add puts new children, so calls made inside nest. The registry
 * keeps both a tree for the menu and a flat list of entries in call order; find and create use the
 * first entry with an id. Copies share their group nodes but keep their own root and their own
 * entries.
 */
#include "ui/ControlRegistry.h"

#include <gtest/gtest.h>

#include <functional>

using yarvo::ui::ControlRegistry;
using Child = ControlRegistry::Node::Child;

namespace
{

/// Controls are opaque here: factories hand back distinct fake addresses and never dereference
/// the rectangle, so the registry is tested without the graphics layer.
IControl* fakeControl(int n) { return reinterpret_cast<IControl*>(static_cast<std::uintptr_t>(0x1000 + 16 * n)); }

ControlRegistry::Entry entry(int n, std::string label = {})
{
  // The factory ignores the bounds and returns fake control n; the size is always 0.33.
  return {[n](const IRECT&) { return fakeControl(n); }, 0.33f, std::move(label)};
}

const IRECT& someRect()
{
  // Static, so every call returns the same address. That lets a test check that a factory received
  // the very reference passed to create.
  alignas(16) static const unsigned char storage[64] = {};
  return *reinterpret_cast<const IRECT*>(storage);
}

/// The tree as text: ids as numbers, groups as name{...}.
std::string shape(const ControlRegistry::Node& node)
{
  std::string out;
  for (const Child& child : node.children)
  {
    // A space between siblings, none before the first.
    if (!out.empty())
      out += ' ';
    if (child.kind == Child::kGroup)
      out += child.group->name + "{" + shape(*child.group) + "}";
    else
      out += std::to_string(child.id);
  }
  return out;
}

ControlRegistry catalogue()
{
  // Builds, in call order, "main{11 inner{13} 14} empty{} 29". The inner group nests because its
  // group call runs inside main's filler.
  ControlRegistry r;
  r.group("main", [&] {
    r.add(11, entry(11, "hz"));
    r.group("inner", [&] { r.add(13, entry(13)); });
    r.add(14, entry(14));
  });
  r.group("empty", [] {});
  r.add(29, entry(29, "mix"));
  return r;
}

} // namespace

TEST(ControlRegistry, GroupsNestAndKeepTheOrderOfTheCalls)
{
  ControlRegistry r = catalogue();
  // Added after all the group calls have returned, so it lands at the root.
  r.add(-1, entry(-1)); // added after the build: a leaf at the root's end
  EXPECT_EQ(shape(r.root()), "main{11 inner{13} 14} empty{} 29 -1");
  EXPECT_EQ(r.root().name, "");
  ASSERT_EQ(r.entries().size(), 5u);
  EXPECT_EQ(r.entries()[0].id, 11);
  EXPECT_EQ(r.entries()[4].id, -1);
  // A group child carries id 0, and a leaf child has a null group.
  EXPECT_EQ(r.root().children[0].id, 0);
  EXPECT_EQ(r.root().children[2].group, nullptr);
}

TEST(ControlRegistry, CreateCallsTheFactoryOfTheFirstEntryWithTheId)
{
  ControlRegistry r = catalogue();
  // A second entry with id 11. It is appended as entry 4, but find and create go on using the
  // first entry with that id.
  r.add(11, entry(99, "duplicate"));
  const IRECT* seen = nullptr;
  // find returns a mutable entry, so its factory can be replaced in place.
  r.find(13)->factory = [&seen](const IRECT& bounds) {
    seen = &bounds;
    return fakeControl(13);
  };
  EXPECT_EQ(r.create(11, someRect()), fakeControl(11));
  EXPECT_EQ(r.create(13, someRect()), fakeControl(13));
  EXPECT_EQ(seen, &someRect());
  EXPECT_EQ(r.find(11)->label, "hz");

  // setFactory replaces only the first entry's factory and keeps its label; the duplicate keeps
  // its own factory.
  ASSERT_TRUE(r.setFactory(11, [](const IRECT&) { return fakeControl(7); }));
  EXPECT_EQ(r.create(11, someRect()), fakeControl(7));
  EXPECT_EQ(r.find(11)->label, "hz");
  EXPECT_EQ(r.entries()[4].entry.factory(someRect()), fakeControl(99));
}

TEST(ControlRegistry, UnknownIdsAndEmptyFactoriesAreSafe)
{
  ControlRegistry r = catalogue();
  EXPECT_EQ(r.find(12), nullptr);
  EXPECT_EQ(r.create(12, someRect()), nullptr);
  // Returns false for an id that has no entry.
  EXPECT_FALSE(r.setFactory(12, {}));
  r.add(5, ControlRegistry::Entry{});
  // An entry with an empty factory is accepted, but create then throws std::bad_function_call.
  EXPECT_THROW(r.create(5, someRect()), std::bad_function_call);
}

TEST(ControlRegistry, EmptyFillerThrowsButTheTargetGroupIsRestored)
{
  ControlRegistry r;
  r.group("outer", [&] {
    // The empty filler throws, but the "broken" node is still added. Later adds go into outer
    // again, not into broken.
    EXPECT_THROW(r.group("broken", {}), std::bad_function_call);
    r.add(1, entry(1));
  });
  r.add(2, entry(2));
  EXPECT_EQ(shape(r.root()), "outer{broken{} 1} 2");
}

TEST(ControlRegistry, CopiesShareGroupsButNotFactories)
{
  const ControlRegistry source = catalogue();
  ControlRegistry copy = source;
  // The factory change and the new leaf stay in the copy; the source keeps both its factory and
  // its shape.
  copy.setFactory(11, [](const IRECT&) { return fakeControl(50); });
  copy.add(-3, entry(-3));

  EXPECT_EQ(source.create(11, someRect()), fakeControl(11));
  EXPECT_EQ(copy.create(11, someRect()), fakeControl(50));
  EXPECT_EQ(shape(source.root()), "main{11 inner{13} 14} empty{} 29");
  EXPECT_EQ(shape(copy.root()), "main{11 inner{13} 14} empty{} 29 -3");
  // The same group node is reached from both registries.
  EXPECT_EQ(copy.root().children[0].group, source.root().children[0].group);

  // A moved registry fills its own root.
  ControlRegistry moved = std::move(copy);
  moved.add(-4, entry(-4));
  EXPECT_EQ(shape(moved.root()), "main{11 inner{13} 14} empty{} 29 -3 -4");
  // Assigning gives the same sharing as copying. The group added to the assigned registry appears
  // at its own root alone, and moved's root is unchanged.
  ControlRegistry assigned;
  assigned = moved;
  assigned.group("late", [&] { assigned.add(1, entry(1)); });
  EXPECT_EQ(shape(assigned.root()), "main{11 inner{13} 14} empty{} 29 -3 -4 late{1}");
  EXPECT_EQ(shape(moved.root()), "main{11 inner{13} 14} empty{} 29 -3 -4");
}
