// File and folder prompts through a desktop dialog program (zenity, else kdialog), run without a
// shell and read without blocking: the editor keeps running while the dialog is open. Tests
// install their own prompter in place of the programs. UI thread only.
#pragma once

#include "framework/os/ChildProcess.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace os
{

enum class EPromptKind
{
  OpenFile,
  SaveFile,
  ChooseFolder,
};

struct PromptRequest
{
  EPromptKind kind = EPromptKind::OpenFile;
  std::string dir; ///< start folder (UTF-8), may be empty
  std::string fileName; ///< proposed name for saving, may be empty
  std::string extensions; ///< space-separated, without dots ("fxp txt"); empty: any file
  std::string title;
};

/// Receives the chosen path (UTF-8); empty when the prompt was cancelled or failed.
using PromptCompletion = std::function<void(const std::string& path)>;

class IFilePrompter
{
public:
  virtual ~IFilePrompter() = default;
  /// Starts a prompt; false when this prompter cannot show one (the caller then asks in the editor).
  /// The completion runs later, from Poll, never from inside this call.
  virtual bool Prompt(const PromptRequest& request, PromptCompletion completion) = 0;
  /// Delivers finished prompts.
  virtual void Poll() {}
};

enum class EDialogTool
{
  Zenity,
  KDialog,
};

/// The argument vector that asks the tool for the request.
std::vector<std::string> BuildDialogCommand(EDialogTool tool, const PromptRequest& request);

/// Prompts through zenity or kdialog, whichever is installed (zenity first).
class DialogToolPrompter final : public IFilePrompter
{
public:
  bool Prompt(const PromptRequest& request, PromptCompletion completion) override;
  void Poll() override;
  bool HasPending() const { return !mPending.empty(); }

private:
  struct Pending
  {
    ChildProcess process;
    PromptCompletion completion;
  };
  std::list<Pending> mPending;
};

/// The prompter a test installed, or null (not owned; null removes it).
IFilePrompter* GetFilePrompterOverride();
void SetFilePrompterOverride(IFilePrompter* prompter);

} // namespace os
