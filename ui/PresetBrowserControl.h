// The preset browser: the drop-down list of every preset that opens below the preset strip's name
// area. It shows the preset manager's list as a tree (a root "FACTORY" and a root "USER", one
// folder per '/'-separated part of a category) with collapsible folders, a scrollbar and the
// current preset highlighted; a click on a preset loads it and closes the list, a click outside
// the list or Esc closes it. While open it covers the whole editor, so it takes every click. A
// click made after the manager's list changed beneath the open one (a rescan) loads nothing: the
// list takes the manager's entries again, so a row always loads the preset it shows.
// UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"
#include "presets/PresetManager.h"
#include "ui/GlyphText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace yarvo::ui
{

class PresetBrowserControl : public IControl, public IVectorBase
{
public:
  /// One folder of the tree.
  struct Node
  {
    std::string name;
    bool collapsed = false;
    std::vector<int> presets; ///< positions in the entry list of the presets directly inside
    std::vector<int> children; ///< node indices of the subfolders, in order of first appearance
  };

  /// One visible line.
  struct Row
  {
    bool isFolder = false;
    int node = -1; ///< the folder (for a preset: the folder that holds it)
    int entry = -1; ///< position in the entry list, -1 for a folder
    int depth = 0;
    float y = 0.f; ///< top in list coordinates
    float height = 0.f;
  };

  /// Follows the name of a user preset whose file is there but failed to load.
  static constexpr const char* kDamagedMark = " (damaged)";

  PresetBrowserControl(PresetManager* manager, const IVStyle& style);

  /// Rescans the presets, rebuilds the tree, scrolls to the current preset and opens the list.
  void refresh();
  /// Hides the list.
  void close();
  bool isOpen() const { return mOpen; }

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void OnAttached() override;
  void Draw(IGraphics& g) override;

  // ---- tree and geometry (public for the layout and tests) ----
  static std::vector<std::string> splitCategoryPath(const std::string& text);
  void rebuildTree();
  int findOrAddChild(int parent, const std::string& name);
  void rebuildRows();
  bool expandToPreset(int node, int listIndex);
  /// The list's panel below the anchor.
  IRECT panelRect() const;
  /// The panel moved in by the inset.
  IRECT innerRect() const { return panelRect().GetPadded(-inset); }
  /// Applies a pending scroll target, then rests the scroll on the nearest row top that shows
  /// whole rows (at most maxScroll).
  void clampScroll(float viewHeight);
  /// The top of the first row from which the rest of the list fits viewHeight.
  float maxScroll(float viewHeight) const;
  /// The inner rectangle less the "..." band, where whole rows are drawn.
  IRECT rowsArea() const;
  /// The row drawn under the point (only whole rows are), or -1.
  int rowAt(float x, float y) const;
  std::string rowLabel(const PresetManager::ListEntry& entry) const;
  /// The scrollbar thumb in the inner rectangle; empty when the list fits.
  IRECT thumbRect() const;

  const std::vector<PresetManager::ListEntry>& entries() const { return mEntries; }
  const std::vector<Node>& nodes() const { return mNodes; }
  const std::vector<Row>& rows() const { return mRows; }
  float scroll() const { return mScroll; }
  float contentHeight() const { return mContentHeight; }

  /// Where the list opens below (the strip's name area). When anchorSource is set, refresh takes
  /// the anchor from it, so the list follows the strip after it was collapsed or moved.
  IRECT anchor;
  std::function<IRECT()> anchorSource;

  float rowHeight = 20.f;
  float folderRowHeight = 22.f;
  float glyphWidth = 18.f;
  float margin = 4.f;
  float inset = 3.f;
  float scrollbarWidth = 6.f;
  float minThumbLength = 24.f;
  float glyphGap = 0.f;
  float glyphSizeFactor = 1.25f;

  IColor backgroundColor{255, 30, 30, 30};
  IColor borderColor{255, 90, 90, 90};
  IColor overlayColor{0, 0, 0, 0};
  IColor folderRowColor{255, 50, 50, 50};
  IColor hoverColor{255, 70, 70, 70};
  IColor currentRowColor{255, 95, 55, 200};
  IColor currentTextColor{255, 255, 255, 255};
  IColor trackColor{0, 0, 0, 0};
  IColor thumbColor{255, 120, 120, 120};

  IText folderText;
  IText presetText;
  GlyphText openFolderGlyph = makeGlyphText("v");
  GlyphText closedFolderGlyph = makeGlyphText(">");
  GlyphText currentMarkerGlyph = makeGlyphText("*");
  bool showNumbers = false;
  std::string numberSeparator = " : ";
  std::string moreText = "...";

private:
  void appendRows(int node, int depth, float& y);
  void measureWidth(IGraphics& g);
  void drawFolderRow(IGraphics& g, const IRECT& r, const Row& row, int rowIndex);
  void drawPresetRow(IGraphics& g, const IRECT& r, const PresetManager::ListEntry& entry, int rowIndex, int depth);
  /// Applies a pending scroll target and clamps, as the next frame would.
  void settle();
  /// Takes the manager's entries again while open (its list changed), keeping folders and scroll.
  void followManager();
  bool listScrolls(float viewHeight) const { return mContentHeight > viewHeight; }
  /// Rows past the view's end: the "..." band shows.
  bool moreBelow(float viewHeight) const;
  bool rowShown(const Row& row, const IRECT& area) const;
  /// The editor's bounds when attached.
  void coverEditor();

  PresetManager* mManager;
  std::vector<PresetManager::ListEntry> mEntries;
  std::vector<Node> mNodes;
  std::vector<int> mRoots;
  std::vector<Row> mRows;
  bool mOpen = false;
  float mScroll = 0.f;
  float mContentHeight = 0.f;
  float mListWidth = 0.f;
  bool mWidthMeasured = false;
  int mHovered = -1;
  bool mDragging = false;
  float mDragOffset = 0.f;
  float mScrollTarget = -1.f;
  /// The manager's user list generation the entries were taken at.
  uint64_t mListGeneration = 0;
};

} // namespace yarvo::ui
