// ITextEntryControl: in-editor text entry over a control. Typing edits the text (UTF-8 aware),
// Return or a press outside commits (the caller's OnTextEntryCompletion), Esc cancels. The whole
// text starts selected, so typing replaces it; Ctrl+A selects it all again. UI thread only.
#pragma once

#include "framework/graphics/IInput.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"

#include <string>

class IControl;
class IGraphics;

class ITextEntryControl
{
public:
  explicit ITextEntryControl(IGraphics& g)
    : mGraphics(g)
  {}

  void Open(IControl* caller, const IText& text, const IRECT& bounds, const std::string& str, int valIdx);
  void Commit();
  void Cancel();
  bool IsOpen() const { return mOpen; }
  void ForgetCaller(const IControl* control);

  bool OnKeyDown(float x, float y, const IKeyPress& key);
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void Draw(IGraphics& g);

  const IRECT& GetRECT() const { return mRECT; }
  const std::string& GetText() const { return mStr; }
  bool IsDirty() const { return mDirty; }
  IRECT TakePaintArea()
  {
    mDirty = false;
    return mRECT;
  }

private:
  void Close();

  IGraphics& mGraphics;
  bool mOpen = false;
  bool mDirty = false;
  bool mAllSelected = false;
  IControl* mCaller = nullptr;
  IText mText;
  IRECT mRECT;
  std::string mStr;
  size_t mCursor = 0; ///< byte offset, always at a code point boundary
  int mValIdx = 0;
};
