// IPathEntryControl: the in-editor stand-in for a file or folder dialog when the desktop offers
// none. A strip across the top of the editor with a caption and a text entry holding the start
// path, the cursor after it; Return answers with the typed path, Esc answers empty (seen by Poll,
// which the window calls each frame). A bare name (no '/') answers as that name in the folder the
// start path shows, and so does any other relative path; the answer is a clean path (no "." or ".."
// steps, no doubled separators). A name without one of the expected extensions gets the first of
// them (an open keeps a name that exists as typed). An entry that needs a file name (a save) does
// not answer with a folder: it stays open on the folder, cursor at the end, for the name; and it
// asks before it answers with a file that exists (Return again replaces it). A start path opened
// selected (a folder prompt: nothing is typed after it) is replaced by what is typed; else the
// cursor follows it. Ctrl+A selects the text to replace it (ITextEntryControl). The control removes
// itself once it answered; destroyed unanswered, it answers empty. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"

#include <functional>
#include <string>

class IPathEntryControl : public IControl
{
public:
  using Completion = std::function<void(const std::string& path)>;

  /// `extensions`: space-separated, without dots ("fxp txt"); empty: any name.
  IPathEntryControl(const IRECT& bounds, std::string caption, std::string startPath, Completion completion,
                    bool needsFileName = false, std::string extensions = {});

  /// Attaches a path entry across the top of g and opens its text entry; `startSelected`: the start
  /// path opens selected, so that typing replaces it.
  static IPathEntryControl* Open(IGraphics& g, const std::string& caption, const std::string& startPath,
                                 Completion completion, bool needsFileName = false, std::string extensions = {},
                                 bool startSelected = false);

  /// What a typed text answers with: placed in the folder `startPath` shows unless absolute,
  /// normalised, and given the first of `extensions` when its name has none of them (for an open
  /// only when the name as typed is not an existing file).
  static std::string ResolveTyped(const std::string& typed, const std::string& startPath, const std::string& extensions,
                                  bool forSaving);

  ~IPathEntryControl() override;

  void Draw(IGraphics& g) override;
  /// Answers empty when the text entry was closed without committing. Not during a frame.
  void Poll();
  void OnTextEntryCompletion(const char* str, int valIdx) override;

private:
  void Finish(const std::string& path);
  /// selected: the whole text, so that typing replaces it; else the cursor at its end.
  void OpenEntry(const std::string& text, bool selected = false);
  void SetCaption(std::string caption);

  std::string mCaption;
  std::string mStartPath;
  Completion mCompletion;
  bool mNeedsFileName = false;
  std::string mExtensions;
  std::string mAskedToReplace; ///< the existing file the caption asks about; Return on it replaces it
  bool mEntryOpened = false;
  bool mFinished = false;
};
