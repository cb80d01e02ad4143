// See IPathEntryControl.h.
#include "framework/graphics/IPathEntryControl.h"

#include "framework/graphics/IGraphics.h"

namespace
{
constexpr float kStripHeight = 44.f;
constexpr float kCaptionWidth = 120.f;
} // namespace

IPathEntryControl::IPathEntryControl(const IRECT& bounds, std::string caption, std::string startPath,
                                     Completion completion)
  : IControl(bounds), mCaption(std::move(caption)), mStartPath(std::move(startPath)), mCompletion(std::move(completion))
{
}

IPathEntryControl* IPathEntryControl::Open(IGraphics& g, const std::string& caption, const std::string& startPath,
                                           Completion completion)
{
  const IRECT strip = g.GetBounds().GetFromTop(kStripHeight);
  auto* control = new IPathEntryControl(strip, caption, startPath, std::move(completion));
  g.AttachControl(control);
  const IText text(14.f, COLOR_BLACK, nullptr, EAlign::Near);
  g.CreateTextEntry(*control, text, strip.GetPadded(-8.f).GetReducedFromLeft(kCaptionWidth), startPath.c_str());
  control->mEntryOpened = true;
  return control;
}

void IPathEntryControl::Draw(IGraphics& g)
{
  g.FillRect(IColor(240, 30, 30, 30), mRECT);
  g.DrawText(IText(14.f, COLOR_WHITE, nullptr, EAlign::Near), mCaption.c_str(),
             mRECT.GetPadded(-8.f).GetFromLeft(kCaptionWidth - 8.f));
}

IPathEntryControl::~IPathEntryControl()
{
  if (!mFinished && mCompletion)
    mCompletion("");
}

void IPathEntryControl::Poll()
{
  // Esc closes the entry without telling its caller: that is a cancel.
  if (mEntryOpened && !mFinished && GetUI() && !GetUI()->IsTextEntryOpen())
    Finish("");
}

void IPathEntryControl::OnTextEntryCompletion(const char* str, int)
{
  Finish(str ? str : "");
}

void IPathEntryControl::Finish(const std::string& path)
{
  if (mFinished)
    return;
  mFinished = true;
  Completion completion = std::move(mCompletion);
  IGraphics* g = GetUI();
  if (g)
    g->RemoveControl(this); // deleted once the current dispatch returns
  if (completion)
    completion(path);
}
