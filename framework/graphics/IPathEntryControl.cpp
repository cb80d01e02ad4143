// See IPathEntryControl.h.
#include "framework/graphics/IPathEntryControl.h"

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextEntryControl.h"
#include "framework/os/AtomicFileWrite.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace
{
constexpr float kStripHeight = 44.f;
constexpr float kCaptionWidth = 120.f;
constexpr const char* kReplaceQuestion = "Replace existing file?";

/// A path that ends in a separator or names an existing folder: no file name in it.
bool namesFolder(const std::string& path)
{
  std::error_code ec;
  return !path.empty() && (path.back() == '/' || std::filesystem::is_directory(PathFromUtf8(path), ec));
}
bool sameLetters(const std::string& a, const std::string& b)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

/// The first of the space-separated extensions, or "" when the path's name already ends in one of
/// them (or none are expected).
std::string missingExtension(const std::filesystem::path& path, const std::string& extensions)
{
  std::istringstream list(extensions);
  std::string first, each;
  const std::string has = path.extension().string();
  while (list >> each)
  {
    if (first.empty())
      first = each;
    if (has.size() > 1 && sameLetters(has.substr(1), each))
      return {};
  }
  return first;
}

/// The width the caption takes: at least kCaptionWidth, more for a longer text.
float captionWidth(const IGraphics* g, const std::string& caption)
{
  if (!g)
    return kCaptionWidth;
  IRECT bounds;
  return std::max(kCaptionWidth, g->MeasureText(IText(14.f), caption.c_str(), bounds) + 16.f);
}
} // namespace

IPathEntryControl::IPathEntryControl(const IRECT& bounds, std::string caption, std::string startPath,
                                     Completion completion, bool needsFileName, std::string extensions)
  : IControl(bounds),
    mCaption(std::move(caption)),
    mStartPath(std::move(startPath)),
    mCompletion(std::move(completion)),
    mNeedsFileName(needsFileName),
    mExtensions(std::move(extensions))
{}

IPathEntryControl* IPathEntryControl::Open(IGraphics& g, const std::string& caption, const std::string& startPath,
                                           Completion completion, bool needsFileName, std::string extensions,
                                           bool startSelected)
{
  const IRECT strip = g.GetBounds().GetFromTop(kStripHeight);
  auto* control =
      new IPathEntryControl(strip, caption, startPath, std::move(completion), needsFileName, std::move(extensions));
  g.AttachControl(control);
  control->OpenEntry(startPath, startSelected);
  return control;
}

void IPathEntryControl::OpenEntry(const std::string& text, bool selected)
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  g->CreateTextEntry(*this, IText(14.f, COLOR_BLACK, nullptr, EAlign::Near),
                     mRECT.GetPadded(-8.f).GetReducedFromLeft(captionWidth(g, mCaption)), text.c_str());
  // Unless it is to be replaced, the cursor at the end and nothing selected: what is typed follows
  // the path instead of replacing it.
  if (!selected)
    g->GetTextEntryControl()->OnMouseDown(0.f, 0.f, IMouseMod());
  mEntryOpened = true;
}

std::string IPathEntryControl::ResolveTyped(const std::string& typed, const std::string& startPath,
                                            const std::string& extensions, bool forSaving)
{
  if (typed.empty())
    return typed;
  std::filesystem::path path = PathFromUtf8(typed);
  if (path.is_relative())
  {
    const size_t slash = startPath.rfind('/');
    if (slash != std::string::npos)
      path = PathFromUtf8(startPath.substr(0, slash + 1)) / path;
  }
  path = path.lexically_normal();
  std::string clean = Utf8FromPath(path);
  if (namesFolder(clean))
    return clean;
  std::error_code ec;
  const bool existsAsTyped = !forSaving && std::filesystem::is_regular_file(path, ec);
  if (const std::string extension = missingExtension(path, extensions); !extension.empty() && !existsAsTyped)
    clean += "." + extension;
  return clean;
}

void IPathEntryControl::SetCaption(std::string caption)
{
  mCaption = std::move(caption);
  SetDirty(false);
}

void IPathEntryControl::Draw(IGraphics& g)
{
  g.FillRect(IColor(240, 30, 30, 30), mRECT);
  g.DrawText(IText(14.f, COLOR_WHITE, nullptr, EAlign::Near), mCaption.c_str(),
             mRECT.GetPadded(-8.f).GetFromLeft(captionWidth(&g, mCaption) - 8.f));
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
  const std::string path = ResolveTyped(str ? str : "", mStartPath, mExtensions, mNeedsFileName);
  if (mNeedsFileName && namesFolder(path))
  {
    // A save needs a file name: ask for it after the folder instead of saving beside it.
    SetCaption("File name:");
    OpenEntry(path.back() == '/' ? path : path + "/");
    return;
  }
  std::error_code ec;
  if (mNeedsFileName && path != mAskedToReplace && std::filesystem::exists(PathFromUtf8(path), ec))
  {
    // A save onto an existing file asks first: Return on the same path again replaces it, Esc
    // cancels, another path is checked afresh.
    mAskedToReplace = path;
    SetCaption(kReplaceQuestion);
    OpenEntry(path);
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
