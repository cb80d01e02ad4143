// ITextEntryControl: editing keys, commit and cancel, drawing. UI thread only.
#include "framework/graphics/ITextEntryControl.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

namespace
{
// True for UTF-8 continuation bytes (top bits 10). Cursor moves and deletes skip these bytes so
// the cursor stays on a code point boundary.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

void ITextEntryControl::Open(IControl* caller, const IText& text, const IRECT& bounds, const std::string& str,
                             int valIdx)
{
  // Opening over an open entry first commits it, so the earlier caller still gets its text.
  if (mOpen)
    Commit();
  mOpen = true;
  mCaller = caller;
  mText = text;
  mRECT = bounds;
  mStr = str;
  mCursor = mStr.size();
  mAllSelected = true;
  mValIdx = valIdx;
  mDirty = true;
}

void ITextEntryControl::Close()
{
  mOpen = false;
  mDirty = true;
  // Invalidates the entry area so that what lay under it repaints after closing.
  mGraphics.Invalidate(mRECT);
}

void ITextEntryControl::Commit()
{
  if (!mOpen)
    return;
  // The entry is closed, the caller cleared and the text copied before the callback runs. A
  // callback that opens a new entry therefore cannot change what is passed, and a second Commit
  // returns early.
  Close();
  IControl* caller = mCaller;
  mCaller = nullptr;
  const std::string str = mStr;
  if (caller)
    caller->OnTextEntryCompletion(str.c_str(), mValIdx);
}

void ITextEntryControl::Cancel()
{
  if (!mOpen)
    return;
  mCaller = nullptr;
  Close();
}

void ITextEntryControl::ForgetCaller(const IControl* control)
{
  // Lets a control that is going away end an entry opened for it, so no completion is sent to it
  // later.
  if (mOpen && control == mCaller)
    Cancel();
}

void ITextEntryControl::OnMouseDown(float, float, const IMouseMod&)
{
  mAllSelected = false;
  mCursor = mStr.size();
  mDirty = true;
}

bool ITextEntryControl::OnKeyDown(float, float, const IKeyPress& key)
{
  mDirty = true;
  switch (key.VK)
  {
    case kVK_RETURN: Commit(); return true;
    case kVK_ESCAPE: Cancel(); return true;
    case kVK_LEFT:
      mAllSelected = false;
      // Steps back one code point. For example, with "é" as bytes C3 A9 and the cursor at 2, the
      // cursor lands on 1 (a continuation byte) and goes on to 0.
      while (mCursor > 0 && IsContinuation(mStr[--mCursor]))
      {}
      return true;
    case kVK_RIGHT:
      mAllSelected = false;
      if (mCursor < mStr.size())
        while (++mCursor < mStr.size() && IsContinuation(mStr[mCursor]))
        {}
      return true;
    case kVK_HOME:
      mAllSelected = false;
      mCursor = 0;
      return true;
    case kVK_END:
      mAllSelected = false;
      mCursor = mStr.size();
      return true;
    case kVK_BACK:
    case kVK_DELETE:
      // With all selected, both keys clear the text. Otherwise Backspace removes the code point
      // before the caret and Delete removes the one after it.
      if (mAllSelected)
      {
        mStr.clear();
        mCursor = 0;
      }
      else if (key.VK == kVK_BACK && mCursor > 0)
      {
        size_t start = mCursor;
        while (start > 0 && IsContinuation(mStr[--start]))
        {}
        mStr.erase(start, mCursor - start);
        mCursor = start;
      }
      else if (key.VK == kVK_DELETE && mCursor < mStr.size())
      {
        size_t end = mCursor + 1;
        while (end < mStr.size() && IsContinuation(mStr[end]))
          ++end;
        mStr.erase(mCursor, end - mCursor);
      }
      mAllSelected = false;
      return true;
    case kVK_A:
      // Without Ctrl, A is an ordinary letter and falls through to insertion.
      if (!key.C)
        break;
      // An empty text is not marked selected, so nothing is highlighted.
      mAllSelected = !mStr.empty();
      mCursor = mStr.size();
      return true;
    default: break;
  }
  // Ctrl combinations, keys without text and control characters below space are consumed without
  // editing.
  if (key.C || key.utf8[0] == 0 || static_cast<unsigned char>(key.utf8[0]) < 0x20)
    return true;
  if (mAllSelected)
  {
    mStr.clear();
    mCursor = 0;
    mAllSelected = false;
  }
  mStr.insert(mCursor, key.utf8);
  mCursor += std::char_traits<char>::length(key.utf8);
  return true;
}

void ITextEntryControl::Draw(IGraphics& g)
{
  g.FillRect(mText.mTextEntryBGColor, mRECT);
  IText text = mText.WithFGColor(mText.mTextEntryFGColor);
  IRECT measured = mRECT;
  g.MeasureText(text, mStr.c_str(), measured);
  if (mAllSelected && !mStr.empty())
    g.FillRect(IColor(120, 80, 120, 220), measured);
  g.DrawText(text, mStr.c_str(), mRECT);
  IRECT before = mRECT;
  // The caret sits at the left of the measured text plus the width of the bytes before the cursor.
  // A copy of the rect is measured so that measured keeps the full text's extent.
  const float caretX = measured.L + g.MeasureText(text, mStr.substr(0, mCursor).c_str(), before);
  g.DrawLine(mText.mTextEntryFGColor, caretX, measured.T, caretX, measured.B);
}
