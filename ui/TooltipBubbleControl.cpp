// The hover-help bubble: wrapping, placement and the fade. UI thread only.
#include "ui/TooltipBubbleControl.h"

#include "framework/graphics/IGraphics.h"
#include "ui/EditorLook.h"

#include <algorithm>
#include <string_view>

namespace korvel::ui
{

TooltipBubbleControl::TooltipBubbleControl(const IText& text, const IColor& fill, const IColor& outline,
                                           float roundness)
  : IBubbleControl(text, fill, outline, roundness)
{
  // The action function installed here runs on every SetDirty(true). That is how show, the hold
  // and the framework's bubbles start a new fade period.
  installAnimation();
}

// ---- wrapping ----

void TooltipBubbleControl::wrapLines(const char* text)
{
  // A null text wraps as empty. Without graphics nothing can be measured, so the cached lines are
  // kept.
  const std::string_view str = text ? text : "";
  IGraphics* g = GetUI();
  if (!g)
    return;
  // In a 300 px editor the limit is 300 - 24 = 276; in any editor wider than 384 px it stays at
  // 360.
  const float maxWidth = std::min(static_cast<float>(g->Width()) - kEditorEdge, kMaxLineWidth);
  // Both the text and the width form the cache key. An empty line list forces a wrap, but even
  // empty text yields one empty line, so it is cached too.
  if (str == mWrappedText && maxWidth == mWrappedWidth && !mLines.empty())
    return;
  mWrappedText = str;
  mWrappedWidth = maxWidth;
  mLines.clear();

  IRECT scratch;
  g->MeasureText(mText, "Ag", scratch);
  // "Ag" is measured to get the ascender and descender. With a font size of 16 and a measured
  // height of 19, a line is 19 × 1.2 = 22.8 px.
  mLineHeight = std::max(mText.mSize, scratch.H()) * 1.2f;
  const auto width = [&](const std::string& s) {
    IRECT r;
    return g->MeasureText(mText, s.c_str(), r);
  };

  float widest = 0.f;
  // The width is taken before the move, and the line is cleared afterwards so the next line starts
  // empty.
  const auto finish = [&](std::string& line) {
    widest = std::max(widest, width(line));
    mLines.push_back(std::move(line));
    line.clear();
  };
  size_t start = 0;
  while (true)
  {
    // Each '\n' starts a paragraph, and a trailing '\n' yields a final empty line.
    const size_t end = str.find('\n', start);
    const std::string_view paragraph =
        str.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string line;
    size_t w = 0;
    while (true)
    {
      // Words split on single spaces. With two spaces in a row the empty word between them keeps
      // the extra space: "a  b" stays "a  b".
      const size_t blank = paragraph.find(' ', w);
      const std::string_view word =
          paragraph.substr(w, blank == std::string_view::npos ? std::string_view::npos : blank - w);
      if (line.empty())
        line = word;
      else
      {
        std::string candidate = line + ' ' + std::string(word);
        // Only the joined candidate is measured, so a single word wider than the limit still gets
        // a line of its own, unbroken.
        if (width(candidate) > maxWidth)
        {
          finish(line);
          line = word;
        }
        else
          line = std::move(candidate);
      }
      if (blank == std::string_view::npos)
        break;
      w = blank + 1;
    }
    finish(line);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  // The widest line is capped at the limit, so an overlong word does not widen the bubble. The 1
  // px floor keeps the size from being zero.
  mContentWidth = std::max(std::min(widest, maxWidth), 1.f);
}

IRECT TooltipBubbleControl::MeasureContent(const char* str)
{
  wrapLines(str);
  // Three lines of 22.8 px with a content width of 200 give a size of 30 + 200 = 230 by 68.4 + 14
  // = 82.4.
  return {0.f, 0.f, 2.f * kTextInsetX + mContentWidth,
          static_cast<float>(mLines.size()) * mLineHeight + 2.f * kTextInsetY};
}

void TooltipBubbleControl::DrawContent(IGraphics& g, const IRECT& r)
{
  wrapLines(mStr.c_str());
  if (mLines.empty())
    return;
  // The fade opacity is multiplied into the control's blend so the text fades with the bubble.
  const IBlend blend(EBlend::Default, mOpacity * BlendWeight(&mBlend));
  const IText text = mText.WithAlign(EAlign::Near).WithVAlign(EVAlign::Middle);
  // Every line gets an equal band of the inset area; empty lines keep their band but draw nothing.
  const IRECT inner = r.GetPadded(kTextInsetX, kTextInsetY, -kTextInsetX, -kTextInsetY);
  const int n = static_cast<int>(mLines.size());
  for (int i = 0; i < n; ++i)
    if (!mLines[static_cast<size_t>(i)].empty())
      g.DrawText(text, mLines[static_cast<size_t>(i)].c_str(), inner.SubRectVertical(n, i), &blend);
}

void TooltipBubbleControl::Draw(IGraphics& g)
{
  // A collapsed or fully faded bubble draws nothing.
  if (mOpacity <= 0.f)
    return;
  DrawBubble(g, mBubbleBounds);
  // show stored mBubbleBounds with the margin already removed, while bubbles placed through
  // ShowBubble still include it, so it is padded off here.
  DrawContent(g, mPlacedByShow ? mBubbleBounds : mBubbleBounds.GetPadded(-kMargin));
}

// ---- placement ----

void TooltipBubbleControl::setBounds(const IRECT& r)
{
  ClearMouseOver();
  if (r != mRECT || r != mTargetRECT)
    SetTargetAndDrawRECTs(r);
}

void TooltipBubbleControl::show(IControl* source, const IRECT& anchor, const char* text)
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  // This flag marks the bubble as show's: hide acts only on it, and the end function skips the
  // hold for it.
  mRequested = true;
  const bool textChanged = mStr != (text ? text : "");
  mStr = text ? text : "";
  // The max bounds default to the whole editor while none are set.
  if (mMaxBounds.W() == 0.f)
    mMaxBounds = g->GetBounds();

  const IRECT content = MeasureContent(mStr.c_str()).GetPadded(kMargin);
  const float w = content.W(), h = content.H();
  // The bubble starts at the anchor's right edge and is centred on the anchor vertically.
  IRECT bubble(anchor.R, anchor.MH() - h / 2.f, anchor.R + w, anchor.MH() + h / 2.f);
  mArrowDir = EArrowDir::West;
  // If the right edge would come closer than kMargin to the max bounds, the bubble flips to end at
  // the anchor's left edge, and the arrow points east back at the anchor.
  if (bubble.R > mMaxBounds.R - kMargin)
  {
    bubble = IRECT(anchor.L - w, bubble.T, anchor.L, bubble.B);
    mArrowDir = EArrowDir::East;
  }
  // The shift can push the bubble over the anchor when neither side has room.
  bubble = bubble.GetShiftedInto(mMaxBounds);

  // Only a collapsed bubble begins a fade-in; in the other states show just updates the text and
  // placement.
  if (mState == kCollapsed)
  {
    IControl::Hide(false);
    mState = kExpanding;
    SetDirty(true); // starts the fade-in
  }
  mCaller = source;
  mPlacedByShow = true;
  mBubbleBounds = bubble.GetPadded(-kMargin);
  // The arrow tip sits on the anchor edge facing the bubble, at the anchor's vertical middle.
  mArrowX = mArrowDir == EArrowDir::West ? anchor.R : anchor.L;
  mArrowY = anchor.MH();
  // A move repaints the old and the new area (the editor repaints what a control leaves); a new
  // text in the same place repaints the bubble; the same text in the same place costs nothing.
  if (bubble != mLastPlaced)
  {
    mLastPlaced = bubble;
    setBounds(bubble);
  }
  else if (textChanged)
    SetDirty(false);
}

void TooltipBubbleControl::ShowBubble(IControl* caller, float x, float y, const char* str, EDirection dir,
                                      IRECT minimumContentBounds, int touchId)
{
  // A framework bubble clears mLastPlaced so that the next show always sets its bounds again.
  mPlacedByShow = false;
  mLastPlaced = IRECT();
  IBubbleControl::ShowBubble(caller, x, y, str, dir, minimumContentBounds, touchId);
}

// ---- the fade ----

void TooltipBubbleControl::hide()
{
  // Repeated hides, and bubbles show never asked for, return at once.
  if (!mRequested)
    return;
  mRequested = false;
  if (mState == kExpanding || mState == kExpanded)
  {
    mState = kCollapsing;
    mFadeFrom = mOpacity; // fades from where it is, without a flash to full opacity
    // The fade-out gets a full kFadeMs period, starting from the current opacity.
    SetAnimation(animation(), kFadeMs);
    SetDirty(false);
  }
}

IAnimationFunction TooltipBubbleControl::animation()
{
  return [](IControl* caller) {
    auto* self = static_cast<TooltipBubbleControl*>(caller);
    // Progress above 1 marks the end of the period, and q is that progress clamped to 0..1:
    // halfway through a fade-in the opacity is half of kMaxOpacity.
    const double p = caller->GetAnimationProgress();
    const float q = static_cast<float>(std::clamp(p, 0., 1.));
    const bool over = p > 1.;
    switch (self->mState)
    {
      case kExpanding:
        self->mOpacity = q * kMaxOpacity;
        if (over)
        {
          self->mOpacity = kMaxOpacity;
          self->mState = kExpanded;
          caller->OnEndAnimation();
        }
        break;
      case kExpanded:
        self->mOpacity = kMaxOpacity;
        if (over)
        {
          IGraphics* g = caller->GetUI();
          if (!(g && g->ControlIsCaptured(self->mCaller)))
          {
            self->mState = kCollapsing;
            self->mFadeFrom = kMaxOpacity;
          }
          caller->SetDirty(true); // another hold period, or the fade-out
        }
        break;
      case kCollapsing:
        // Fading from 0.8, the opacity at q 0.25 is 0.75 × 0.8 = 0.6.
        self->mOpacity = (1.f - q) * self->mFadeFrom;
        if (over)
        {
          self->mOpacity = 0.f;
          self->IControl::Hide(true);
          self->mState = kCollapsed;
          self->mTouchId = 0;
          // SetDirty(false) repaints without running the action, so no new period starts once the
          // bubble is collapsed.
          caller->SetDirty(false);
          caller->OnEndAnimation();
        }
        break;
      case kCollapsed: caller->OnEndAnimation(); break;
    }
    // Every frame repaints the bubble at its new opacity.
    caller->SetDirty(false);
  };
}

void TooltipBubbleControl::installAnimation()
{
  SetActionFunction([](IControl* caller) {
    auto* self = static_cast<TooltipBubbleControl*>(caller);
    caller->SetAnimation(self->animation(), kFadeMs);
  });
  SetAnimationEndActionFunction([](IControl* caller) {
    auto* self = static_cast<TooltipBubbleControl*>(caller);
    // Only a fade-in not asked for by show is followed by a kHoldMs hold. show's bubbles stay
    // until hide is called.
    if (self->mState == kExpanded && !self->mRequested)
      caller->SetAnimation(self->animation(), kHoldMs);
  });
}

void TooltipBubbleControl::OnEndAnimation()
{
  IControl::OnEndAnimation(); // not the base bubble's own hold: the end function above decides
}

} // namespace korvel::ui

namespace yarvo::ui
{

korvel::ui::TooltipBubbleControl* makeTooltipBubble()
{
  return new korvel::ui::TooltipBubbleControl(korvel::ui::kBubbleText16, korvel::ui::kPanelColor,
                                              korvel::ui::kLightTextColor, 5.f);
}

} // namespace yarvo::ui
