// IBubbleControl: placement, fade states and drawing of the bubble. UI thread only.
#include "framework/graphics/IBubbleControl.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cstring>

IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor, const IColor& strokeColor, float roundness)
  : IControl(IRECT(), kNoParameter, [](IControl* c) { c->SetAnimation(FadeAnimation, kFadeMs); }),
    mText(text),
    mFillColor(fillColor),
    mStrokeColor(strokeColor),
    mRoundness(roundness)
{
  // Ignoring the mouse lets clicks pass through the bubble to the controls beneath it.
  SetIgnoreMouse(true);
  IControl::Hide(true);
}

// The width is that of the widest line and the height the sum of each line's height, at least the
// text size per line, so an empty line still takes a row; e.g. "Gain\n-3 dB" at size 14 is at
// least 28 high. Without a UI the result is an empty rectangle.
IRECT IBubbleControl::MeasureContent(const char* str)
{
  IGraphics* g = GetUI();
  float w = 0.f, h = 0.f;
  const char* line = str;
  while (g)
  {
    const char* end = std::strchr(line, '\n');
    const std::string part = end ? std::string(line, end) : std::string(line);
    IRECT r;
    w = std::max(w, g->MeasureText(mText, part.c_str(), r));
    h += std::max(r.H(), mText.mSize);
    if (!end)
      break;
    line = end + 1;
  }
  return IRECT(0.f, 0.f, w, h);
}

void IBubbleControl::ShowBubble(IControl* caller, float x, float y, const char* str, EDirection dir,
                                IRECT minimumContentBounds, int touchId)
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  mCaller = caller;
  mTouchId = touchId;
  mStr = str ? str : "";
  // mMaxBounds applies only once it has a positive width; until then the whole UI is the limit.
  const IRECT max = mMaxBounds.W() > 0.f ? mMaxBounds : g->GetBounds();

  IRECT content = MeasureContent(mStr.c_str());
  const float cw = std::max(content.W(), minimumContentBounds.W());
  const float ch = std::max(content.H(), minimumContentBounds.H());
  // The body is the content plus a margin on every side, e.g. content 60 by 14 gives a body of 80
  // by 34.
  const float bw = cw + 2.f * kMargin, bh = ch + 2.f * kMargin;

  IRECT body;
  if (dir == EDirection::Horizontal)
  {
    mArrowDir = EArrowDir::West;
    // The body starts one arrow length to the right of the point, centred on it vertically, and
    // flips to the left side when its right edge passes the limit less the margin.
    body = IRECT(x + mArrowSize, y - bh / 2.f, x + mArrowSize + bw, y + bh / 2.f);
    if (body.R > max.R - kMargin)
    {
      mArrowDir = EArrowDir::East;
      body = IRECT(x - mArrowSize - bw, body.T, x - mArrowSize, body.B);
    }
  }
  else
  {
    mArrowDir = EArrowDir::North;
    body = IRECT(x - bw / 2.f, y + mArrowSize, x + bw / 2.f, y + mArrowSize + bh);
    if (body.B > max.B - kMargin)
    {
      mArrowDir = EArrowDir::South;
      body = IRECT(body.L, y - mArrowSize - bh, body.R, y - mArrowSize);
    }
  }
  // The body is shifted into the limit after the side is chosen, so a bubble that fits on neither
  // side still stays in view while the arrow keeps pointing at (x, y).
  body = body.GetShiftedInto(max);

  mArrowX = x;
  mArrowY = y;
  mBubbleBounds = body;
  // The control's rectangle spans the body, the arrow on its side and the shadow offset to the
  // right and below.
  IRECT full = body;
  switch (mArrowDir)
  {
    case EArrowDir::West: full.L -= mArrowSize; break;
    case EArrowDir::East: full.R += mArrowSize; break;
    case EArrowDir::North: full.T -= mArrowSize; break;
    case EArrowDir::South: full.B += mArrowSize; break;
  }
  SetTargetAndDrawRECTs(full.GetPadded(0.f, 0.f, mShadowOffset, mShadowOffset));

  // A collapsed or fading-out bubble starts over from expanding; while it is expanding or
  // expanded, only the text and position change and the fade goes on as it was.
  if (mState == kCollapsed || mState == kCollapsing)
  {
    IControl::Hide(false);
    mState = kExpanding;
    SetDirty(true);
  }
  else
  {
    SetDirty(false);
  }
}

// q is the progress clamped to 1, while the unclamped p tells when a phase is over; e.g. while
// expanding, p 0.5 gives opacity 0.475.
void IBubbleControl::FadeAnimation(IControl* caller)
{
  auto* bubble = static_cast<IBubbleControl*>(caller);
  const double p = caller->GetAnimationProgress();
  const bool over = p > 1.;
  const float q = static_cast<float>(std::min(p, 1.));
  IGraphics* g = caller->GetUI();
  switch (bubble->mState)
  {
    case kExpanding:
      bubble->mOpacity = q * kMaxOpacity;
      if (over)
      {
        bubble->mState = kExpanded;
        // Ending the expand goes through OnEndAnimation, which starts the hold.
        caller->OnEndAnimation();
      }
      break;
    case kExpanded:
      bubble->mOpacity = kMaxOpacity;
      if (over)
      {
        // While the caller is still captured the bubble holds another kHoldMs, and it starts
        // fading out only once the capture ends.
        if (g && g->ControlIsCaptured(bubble->mCaller))
          caller->SetAnimation(FadeAnimation, kHoldMs);
        else
        {
          bubble->mState = kCollapsing;
          caller->SetAnimation(FadeAnimation, kFadeMs);
        }
      }
      break;
    case kCollapsing:
      bubble->mOpacity = (1.f - q) * kMaxOpacity;
      if (over)
      {
        // At the end of the fade-out the bubble hides, drops its touch id and stops animating
        // until ShowBubble is called again.
        bubble->mOpacity = 0.f;
        bubble->mState = kCollapsed;
        bubble->mTouchId = 0;
        bubble->IControl::Hide(true);
        caller->SetAnimation(nullptr);
        caller->SetDirty(false);
      }
      break;
    case kCollapsed: caller->SetAnimation(nullptr); break;
  }
  caller->SetDirty(false);
}

void IBubbleControl::OnEndAnimation()
{
  IControl::OnEndAnimation();
  // Once the expand has ended, the hold starts here, and FadeAnimation's expanded branch later
  // picks another hold or the fade-out.
  if (mState == kExpanded)
    SetAnimation(FadeAnimation, kHoldMs); // hold, then fade out
}

void IBubbleControl::DrawBubble(IGraphics& g, const IRECT& body)
{
  const IBlend blend(EBlend::Default, mOpacity * BlendWeight(&mBlend));
  // The arrow's base is kept clear of the rounded corners; e.g. body L 100 and R 200, roundness 5
  // and arrow 8 allow mx only from 113 to 187.
  const float mx = std::clamp(mArrowX, body.L + mRoundness + mArrowSize, body.R - mRoundness - mArrowSize);
  const float my = std::clamp(mArrowY, body.T + mRoundness + mArrowSize, body.B - mRoundness - mArrowSize);
  float ax[3] = {}, ay[3] = {};
  switch (mArrowDir)
  {
    case EArrowDir::West:
      // The tip lies one arrow length outside the edge, and the base sits 1 unit inside the body,
      // so the fills overlap and no seam shows between arrow and body.
      ax[0] = body.L - mArrowSize, ay[0] = my, ax[1] = ax[2] = body.L + 1.f, ay[1] = my - mArrowSize,
      ay[2] = my + mArrowSize;
      break;
    case EArrowDir::East:
      ax[0] = body.R + mArrowSize, ay[0] = my, ax[1] = ax[2] = body.R - 1.f, ay[1] = my - mArrowSize,
      ay[2] = my + mArrowSize;
      break;
    case EArrowDir::North:
      ay[0] = body.T - mArrowSize, ax[0] = mx, ay[1] = ay[2] = body.T + 1.f, ax[1] = mx - mArrowSize,
      ax[2] = mx + mArrowSize;
      break;
    case EArrowDir::South:
      ay[0] = body.B + mArrowSize, ax[0] = mx, ay[1] = ay[2] = body.B - 1.f, ax[1] = mx - mArrowSize,
      ax[2] = mx + mArrowSize;
      break;
  }
  // The shadow goes first, then the fill and the arrow, and the outline last over the fill; the
  // arrow itself gets no outline.
  if (mDropShadow)
    g.FillRoundRect(IColor(60, 0, 0, 0), body.GetTranslated(mShadowOffset, mShadowOffset), mRoundness, &blend);
  g.FillRoundRect(mFillColor, body, mRoundness, &blend);
  g.FillTriangle(mFillColor, ax[0], ay[0], ax[1], ay[1], ax[2], ay[2], &blend);
  g.DrawRoundRect(mStrokeColor, body, mRoundness, &blend);
}

void IBubbleControl::DrawContent(IGraphics& g, const IRECT& r)
{
  const IBlend blend(EBlend::Default, mOpacity * BlendWeight(&mBlend));
  // Counting the lines splits r into equal rows, one per line; e.g. two lines in a 34-high area
  // get 17 each.
  int lines = 1;
  for (char c : mStr)
    lines += c == '\n';
  int i = 0;
  const char* line = mStr.c_str();
  while (true)
  {
    const char* end = std::strchr(line, '\n');
    const std::string part = end ? std::string(line, end) : std::string(line);
    g.DrawText(mText, part.c_str(), r.SubRectVertical(lines, i++), &blend);
    if (!end)
      break;
    line = end + 1;
  }
}

void IBubbleControl::Draw(IGraphics& g)
{
  // A fully transparent bubble skips drawing altogether.
  if (mOpacity <= 0.f)
    return;
  DrawBubble(g, mBubbleBounds);
  // The text goes in the body less the margin on every side, the same margin ShowBubble added
  // around the measured content.
  DrawContent(g, mBubbleBounds.GetPadded(-kMargin));
}
