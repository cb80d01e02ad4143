// IBubbleControl: a speech-bubble readout drawn above every control (shadow, rounded body, arrow
// pointing at its source). IGraphics::ShowBubbleControl hands the first bubble a text and a point:
// it fades in (200 ms), holds (1000 ms, longer while its source control is still pressed) and
// fades out. Subclasses override the content measuring and drawing and may drive the states
// themselves. UI thread only.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"
#include "framework/graphics/IVStyle.h"

#include <string>

class IBubbleControl : public IControl
{
public:
  enum EPopupState
  {
    kCollapsed,
    kExpanding,
    kExpanded,
    kCollapsing,
  };
  enum class EArrowDir
  {
    North,
    East,
    South,
    West,
  };

  static constexpr float kMargin = 10.f;
  static constexpr float kMaxOpacity = 0.95f;
  static constexpr int kFadeMs = 200;
  static constexpr int kHoldMs = 1000;

  explicit IBubbleControl(const IText& text = DEFAULT_TEXT, const IColor& fillColor = COLOR_WHITE,
                          const IColor& strokeColor = COLOR_BLACK, float roundness = 5.f);

  void Draw(IGraphics& g) override;
  void OnEndAnimation() override;

  /// Shows str next to (x, y) for caller: to the right (arrow west, flipped east when there is no
  /// room) for a horizontal direction, below (arrow north, flipped south) for a vertical one.
  virtual void ShowBubble(IControl* caller, float x, float y, const char* str, EDirection dir,
                          IRECT minimumContentBounds, int touchId);
  /// The content rectangle the text needs, placed at the origin.
  virtual IRECT MeasureContent(const char* str);
  /// Draws the content in r (the body less the margin) with the bubble's opacity.
  virtual void DrawContent(IGraphics& g, const IRECT& r);
  /// Draws the body: shadow, fill, outline and arrow.
  virtual void DrawBubble(IGraphics& g, const IRECT& body);

  EPopupState GetState() const { return mState; }
  float GetOpacity() const { return mOpacity; }
  int GetTouchId() const { return mTouchId; }
  const char* GetStr() const { return mStr.c_str(); }
  const IRECT& GetBubbleBounds() const { return mBubbleBounds; }
  EArrowDir GetArrowDir() const { return mArrowDir; }

protected:
  /// The fade: opacity from the state and the animation progress; moves between the states.
  static void FadeAnimation(IControl* caller);

  IText mText;
  IColor mFillColor, mStrokeColor;
  float mRoundness;
  float mArrowSize = 8.f;
  bool mDropShadow = true;
  float mShadowOffset = 3.f;
  std::string mStr;
  IRECT mMaxBounds;
  IRECT mBubbleBounds; ///< the body, without the arrow
  EPopupState mState = kCollapsed;
  EArrowDir mArrowDir = EArrowDir::West;
  float mOpacity = 0.f;
  float mArrowX = 0.f, mArrowY = 0.f; ///< the point the arrow touches
  /// The control the bubble speaks for. Compare it, never dereference it: it may be gone.
  IControl* mCaller = nullptr;
  int mTouchId = 0;
};
