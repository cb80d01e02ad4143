// IPopupMenu: items, submenus, chosen-item chain and flat numbering. UI thread only.
#include "framework/graphics/IPopupMenu.h"

// A null text is stored as an empty string, in both constructors.
IPopupMenu::Item::Item(const char* text, int flags, int tag)
  : mText(text ? text : ""),
    mFlags(flags),
    mTag(tag)
{}

IPopupMenu::Item::Item(const char* text, IPopupMenu* submenu)
  : mText(text ? text : ""),
    mSubmenu(submenu)
{}

// Each text is appended as a plain item without flags; func only runs later, through ExecFunction.
IPopupMenu::IPopupMenu(std::initializer_list<const char*> items, IPopupFunction func)
{
  for (const char* text : items)
    AddItem(text);
  mPopupFunc = std::move(func);
}

IPopupMenu::Item* IPopupMenu::AddItem(Item* item, int index)
{
  // Wrapping the item first frees it if storing it throws.
  std::unique_ptr<Item> owned(item);
  // Any index below 0 or not below NItems() appends; otherwise the item goes before the one now at
  // index.
  if (index < 0 || index >= NItems())
  {
    mItems.push_back(std::move(owned));
    return mItems.back().get();
  }
  return mItems.insert(mItems.begin() + index, std::move(owned))->get();
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int flags)
{
  return AddItem(new Item(text, flags), index);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu, int index)
{
  return AddItem(new Item(text, submenu), index);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index) { return AddItem(new Item("", Item::kSeparator), index); }

void IPopupMenu::Clear(bool resetChosen)
{
  mItems.clear();
  if (resetChosen)
    mChosenItemIdx = -1;
}

IPopupMenu::Item* IPopupMenu::GetItem(int index) const
{
  return index >= 0 && index < NItems() ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

const char* IPopupMenu::GetItemText(int index) const
{
  const Item* item = GetItem(index);
  return item ? item->GetText() : "";
}

// Each item counts once, plus everything its submenu counts. For example, A, then B with submenu
// {x, y}, then C gives 1 + 3 + 1 = 5.
int IPopupMenu::FlatCount() const
{
  int n = 0;
  for (const auto& item : mItems)
    n += 1 + (item->GetSubmenu() ? item->GetSubmenu()->FlatCount() : 0);
  return n;
}

// Each level adds the flat sizes of the items before its index, plus 1 when it enters a submenu
// entry. With A, B{x, y}, C, the path {2} gives 4 and {1, 1} gives 3. A path that goes on past an
// item with no submenu gives -1, as does an empty path.
int IPopupMenu::FlatIndex(const std::vector<int>& path) const
{
  const IPopupMenu* menu = this;
  int base = 0;
  for (size_t level = 0; level < path.size(); ++level)
  {
    const int index = path[level];
    if (!menu || index < 0 || index >= menu->NItems())
      return -1;
    for (int i = 0; i < index; ++i)
    {
      const IPopupMenu* sub = menu->mItems[static_cast<size_t>(i)]->GetSubmenu();
      base += 1 + (sub ? sub->FlatCount() : 0);
    }
    if (level + 1 == path.size())
      return base;
    base += 1; // the submenu's items follow its entry
    menu = menu->mItems[static_cast<size_t>(index)]->GetSubmenu();
  }
  return -1;
}

// The path follows the chosen index of each level down through submenu entries. It stops at a
// level with nothing chosen or at a chosen item with no submenu.
int IPopupMenu::ChosenFlatIndex() const
{
  std::vector<int> path;
  const IPopupMenu* menu = this;
  while (menu && menu->mChosenItemIdx >= 0)
  {
    path.push_back(menu->mChosenItemIdx);
    const Item* item = menu->GetItem(menu->mChosenItemIdx);
    menu = item ? item->GetSubmenu() : nullptr;
  }
  return path.empty() ? -1 : FlatIndex(path);
}
