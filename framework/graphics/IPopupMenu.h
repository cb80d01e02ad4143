// IPopupMenu: a menu with items (text, tag, flags), separators and submenus; it records the chosen
// item of each level when the menu closes. The editor draws it (IPopupMenuControl). UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IPopupMenu
{
public:
  class Item
  {
  public:
    enum Flags
    {
      kNoFlags = 0,
      kDisabled = 1 << 0,
      kTitle = 1 << 1,
      kChecked = 1 << 2,
      kSeparator = 1 << 3,
    };

    Item(const char* text, int flags = kNoFlags, int tag = -1);
    Item(const char* text, IPopupMenu* submenu); // takes ownership of submenu

    const char* GetText() const { return mText.c_str(); }
    int GetFlags() const { return mFlags; }
    int GetTag() const { return mTag; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return mFlags & kChecked; }
    bool GetIsTitle() const { return mFlags & kTitle; }
    bool GetIsSeparator() const { return mFlags & kSeparator; }
    /// True when the item can be chosen: enabled, no title, no separator.
    bool IsChoosable() const { return GetEnabled() && !GetIsTitle() && !GetIsSeparator(); }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }

  private:
    std::string mText;
    int mFlags = kNoFlags;
    int mTag = -1;
    std::unique_ptr<IPopupMenu> mSubmenu;
  };

  using IPopupFunction = std::function<void(IPopupMenu* menu)>;

  IPopupMenu() = default;
  explicit IPopupMenu(std::initializer_list<const char*> items, IPopupFunction func = nullptr);

  Item* AddItem(Item* item, int index = -1); // takes ownership
  Item* AddItem(const char* text, int index = -1, int flags = Item::kNoFlags);
  Item* AddItem(const char* text, IPopupMenu* submenu, int index = -1); // takes ownership of submenu
  Item* AddSeparator(int index = -1);
  void Clear(bool resetChosen = true);

  int NItems() const { return static_cast<int>(mItems.size()); }
  Item* GetItem(int index) const;
  const char* GetItemText(int index) const;

  /// The chosen item index of this level (-1 when none); for a submenu entry the submenu holds the
  /// next level.
  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  /// The item finally chosen in this level (null when none).
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

  /// The flat number of the item at the given path of indices (root index, submenu index, ...):
  /// items are numbered in order, and the items of a submenu follow its entry, so item k of the
  /// submenu entered at n is n + 1 + k when nothing with a submenu precedes it. -1 for a bad path.
  int FlatIndex(const std::vector<int>& path) const;
  /// The flat number of the chosen item chain, or -1 when nothing was chosen.
  int ChosenFlatIndex() const;
  /// The number of entries this menu numbers, submenus included.
  int FlatCount() const;

  void ExecFunction()
  {
    if (mPopupFunc)
      mPopupFunc(this);
  }

private:
  int mChosenItemIdx = -1;
  std::vector<std::unique_ptr<Item>> mItems;
  IPopupFunction mPopupFunc;
};
