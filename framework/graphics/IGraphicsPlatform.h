// IGraphicsPlatform: the thin interface between the editor core (IGraphics, which renders into a
// cairo surface and takes events in logical coordinates) and whatever shows it: a window, or
// nothing at all offscreen. The base class is the offscreen platform: an in-process clipboard, no
// cursor, no URL opening, and file prompts that answer "cancelled" unless a test installs answers.
// UI thread only.
#pragma once

#include "framework/graphics/IInput.h"
#include "framework/graphics/IRECT.h"

#include <functional>
#include <string>

enum class EFileAction
{
  Open,
  Save,
};

class IGraphicsPlatform
{
public:
  using FileCompletion = std::function<void(const std::string& fileName, const std::string& dir)>;
  using DirCompletion = std::function<void(const std::string& dir)>;

  virtual ~IGraphicsPlatform() = default;

  virtual void SetMouseCursor(ECursor cursor) { mCursor = cursor; }
  ECursor GetMouseCursor() const { return mCursor; }
  virtual void HideMouseCursor(bool hide, bool lock)
  {
    mCursorHidden = hide;
    (void)lock;
  }
  bool IsMouseCursorHidden() const { return mCursorHidden; }

  virtual bool GetTextFromClipboard(std::string& text)
  {
    text = mClipboard;
    return !mClipboard.empty();
  }
  virtual bool SetTextInClipboard(const std::string& text)
  {
    mClipboard = text;
    return true;
  }
  virtual bool OpenURL(const std::string& url)
  {
    mLastURL = url;
    return false;
  }
  const std::string& GetLastURL() const { return mLastURL; }

  /// Asks for a file; the completion gets an empty file name when cancelled. It may run later.
  virtual void PromptForFile(const std::string& fileName, const std::string& dir, EFileAction action,
                             const std::string& extensions, FileCompletion completion)
  {
    (void)fileName, (void)action, (void)extensions;
    if (completion)
      completion("", dir);
  }
  /// Asks for a folder; the completion gets an empty string when cancelled.
  virtual void PromptForDirectory(const std::string& dir, DirCompletion completion)
  {
    (void)dir;
    if (completion)
      completion("");
  }

  /// The most pixels the editor may take (the screen it shows on); false when there is no limit
  /// (offscreen).
  virtual bool GetRoomInPixels(int& width, int& height) const
  {
    (void)width, (void)height;
    return false;
  }
  /// The editor's pixel size changed (logical size times draw scale); false when its window keeps
  /// the size it had (a host would not resize the window it embeds in).
  virtual bool OnEditorPixelSizeChanged(int width, int height)
  {
    (void)width, (void)height;
    return true;
  }
  /// An area (logical coordinates) of the editor's surface was repainted and should be shown.
  virtual void OnAreaRepainted(const IRECT& area) { (void)area; }

private:
  ECursor mCursor = ECursor::ARROW;
  bool mCursorHidden = false;
  std::string mClipboard;
  std::string mLastURL;
};
