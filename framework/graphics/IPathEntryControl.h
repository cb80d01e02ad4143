// IPathEntryControl: the in-editor stand-in for a file or folder dialog when the desktop offers
// none. A strip across the top of the editor with a caption and a text entry holding the start
// path, the cursor after it; Return answers with the typed path, Esc answers empty (seen by Poll,
// which the window calls each frame). A bare name (no '/') answers as that name in the folder the
// start path shows. An entry that needs a file name (a save) does not answer with a folder: it
// stays open on the folder, cursor at the end, for the name. The control removes itself once it
// answered; destroyed unanswered, it answers empty. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"

#include <functional>
#include <string>

class IPathEntryControl : public IControl
{
public:
  using Completion = std::function<void(const std::string& path)>;

  IPathEntryControl(const IRECT& bounds, std::string caption, std::string startPath, Completion completion,
                    bool needsFileName = false);

  /// Attaches a path entry across the top of g and opens its text entry.
  static IPathEntryControl* Open(IGraphics& g, const std::string& caption, const std::string& startPath,
                                 Completion completion, bool needsFileName = false);

  ~IPathEntryControl() override;

  void Draw(IGraphics& g) override;
  /// Answers empty when the text entry was closed without committing. Not during a frame.
  void Poll();
  void OnTextEntryCompletion(const char* str, int valIdx) override;

private:
  void Finish(const std::string& path);
  void OpenEntry(const std::string& text);
  /// A bare name typed in place of the path, placed in the start path's folder; any other text as is.
  std::string InShownFolder(const std::string& typed) const;

  std::string mCaption;
  std::string mStartPath;
  Completion mCompletion;
  bool mNeedsFileName = false;
  bool mEntryOpened = false;
  bool mFinished = false;
};
