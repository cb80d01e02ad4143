// See IPathEntryControl.h.
#include "framework/graphics/IPathEntryControl.h"

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextEntryControl.h"
#include "framework/os/AtomicFileWrite.h"

#include <filesystem>
#include <system_error>

namespace
{
constexpr float kStripHeight = 44.f;
constexpr float kCaptionWidth = 120.f;

/// A path that ends in a separator or names an existing folder: no file name in it.
bool namesFolder(const std::string& path)
{
  std::error_code ec;
  return !path.empty() && (path.back() == '/' || std::filesystem::is_directory(PathFromUtf8(path), ec));
}
} // namespace

IPathEntryControl::IPathEntryControl(const IRECT& bounds, std::string caption, std::string startPath,
                                     Completion completion, bool needsFileName)
  : IControl(bounds),
    mCaption(std::move(caption)),
    mStartPath(std::move(startPath)),
    mCompletion(std::move(completion)),
    mNeedsFileName(needsFileName)
{}

IPathEntryControl* IPathEntryControl::Open(IGraphics& g, const std::string& caption, const std::string& startPath,
                                           Completion completion, bool needsFileName)
{
  const IRECT strip = g.GetBounds().GetFromTop(kStripHeight);
  auto* control = new IPathEntryControl(strip, caption, startPath, std::move(completion), needsFileName);
  g.AttachControl(control);
  control->OpenEntry(startPath);
  return control;
}

void IPathEntryControl::OpenEntry(const std::string& text)
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  g->CreateTextEntry(*this, IText(14.f, COLOR_BLACK, nullptr, EAlign::Near),
                     mRECT.GetPadded(-8.f).GetReducedFromLeft(kCaptionWidth), text.c_str());
  // The cursor at the end and nothing selected: what is typed follows the path instead of
  // replacing it.
  g->GetTextEntryControl()->OnMouseDown(0.f, 0.f, IMouseMod());
  mEntryOpened = true;
}

std::string IPathEntryControl::InShownFolder(const std::string& typed) const
{
  if (typed.empty() || typed.find('/') != std::string::npos)
    return typed;
  const size_t slash = mStartPath.rfind('/');
  return slash == std::string::npos ? typed : mStartPath.substr(0, slash + 1) + typed;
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
  const std::string path = InShownFolder(str ? str : "");
  if (mNeedsFileName && namesFolder(path))
  {
    // A save needs a file name: ask for it after the folder instead of saving beside it.
    mCaption = "File name:";
    OpenEntry(path.back() == '/' ? path : path + "/");
    SetDirty(false);
    return;
  }
  Finish(path);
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
