// IGraphics: the platform services the controls ask for (clipboard, file and folder prompts),
// passed on to the platform in the framework's string type. UI thread only.
#include "framework/graphics/IGraphics.h"

#include "framework/plugin/WDL_String.h"

#include <memory>

bool IGraphics::GetTextFromClipboard(WDL_String& text)
{
  std::string str;
  const bool ok = mPlatform->GetTextFromClipboard(str);
  text.Set(ok ? str.c_str() : "");
  return ok;
}

bool IGraphics::SetTextInClipboard(const char* text) { return mPlatform->SetTextInClipboard(text ? text : ""); }

void IGraphics::PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action, const char* extensions,
                              IFileDialogCompletionHandlerFunc completion)
{
  // A prompt that answers at once also fills the caller's strings; a later answer (after this
  // call returned, when they may be gone) reaches the completion alone.
  auto pending = std::make_shared<bool>(true);
  mPlatform->PromptForFile(fileName.Str(), path.Str(), action, extensions ? extensions : "",
                           [&fileName, &path, pending, completion](const std::string& file, const std::string& dir) {
                             if (*pending)
                             {
                               fileName.Set(file.c_str());
                               path.Set(dir.c_str());
                             }
                             if (completion)
                               completion(WDL_String(file.c_str()), WDL_String(dir.c_str()));
                           });
  *pending = false;
}

void IGraphics::PromptForDirectory(WDL_String& dir, IFileDialogCompletionHandlerFunc completion)
{
  auto pending = std::make_shared<bool>(true);
  mPlatform->PromptForDirectory(dir.Str(), [&dir, pending, completion](const std::string& chosen) {
    if (*pending)
      dir.Set(chosen.c_str());
    if (completion)
      completion(WDL_String(), WDL_String(chosen.c_str()));
  });
  *pending = false;
}
