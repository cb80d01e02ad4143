// See FilePrompt.h.
#include "framework/os/FilePrompt.h"

#include <atomic>
#include <sstream>

namespace os
{
namespace
{
// The prompter a test installed, read and written as single atomic loads and stores; this file
// never owns or deletes it.
std::atomic<IFilePrompter*> gOverride{nullptr};

/// "fxp txt" -> "*.fxp *.txt"
std::string globPatterns(const std::string& extensions)
{
  // Splits on whitespace and drops one leading dot, so ".fxp" and "fxp" both give "*.fxp"; a lone
  // "." is skipped, and empty input yields an empty string, which means no filter argument.
  std::istringstream in(extensions);
  std::string ext, out;
  while (in >> ext)
  {
    if (!ext.empty() && ext[0] == '.')
      ext.erase(0, 1);
    if (ext.empty())
      continue;
    out += (out.empty() ? "*." : " *.") + ext;
  }
  return out;
}

// For example, "/home/u" and "a.fxp" give "/home/u/a.fxp"; an empty name gives the folder with one
// trailing slash, and an empty folder gives the name alone.
std::string joinPath(const std::string& dir, const std::string& name)
{
  if (dir.empty())
    return name;
  if (name.empty())
    return dir.back() == '/' ? dir : dir + "/";
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}
} // namespace

std::vector<std::string> BuildDialogCommand(EDialogTool tool, const PromptRequest& request)
{
  const std::string patterns = globPatterns(request.extensions);
  // The proposed file name is used only when saving; open and folder prompts start at the folder.
  const std::string start = joinPath(request.dir, request.kind == EPromptKind::SaveFile ? request.fileName : "");
  std::vector<std::string> argv;
  if (tool == EDialogTool::Zenity)
  {
    argv = {"zenity", "--file-selection"};
    if (request.kind == EPromptKind::SaveFile)
      argv.emplace_back("--save");
    if (request.kind == EPromptKind::ChooseFolder)
      argv.emplace_back("--directory");
    if (!request.title.empty())
      argv.push_back("--title=" + request.title);
    if (!start.empty())
      argv.push_back("--filename=" + start);
    if (!patterns.empty() && request.kind != EPromptKind::ChooseFolder)
      argv.push_back("--file-filter=" + patterns);
    return argv;
  }
  argv = {"kdialog"};
  if (!request.title.empty())
  {
    argv.emplace_back("--title");
    argv.push_back(request.title);
  }
  switch (request.kind)
  {
    case EPromptKind::OpenFile: argv.emplace_back("--getopenfilename"); break;
    case EPromptKind::SaveFile: argv.emplace_back("--getsavefilename"); break;
    case EPromptKind::ChooseFolder: argv.emplace_back("--getexistingdirectory"); break;
  }
  // kdialog takes the start place as its own argument; "." when none was given.
  argv.push_back(start.empty() ? "." : start);
  if (!patterns.empty() && request.kind != EPromptKind::ChooseFolder)
    argv.push_back(patterns);
  return argv;
}

bool DialogToolPrompter::Prompt(const PromptRequest& request, PromptCompletion completion)
{
  EDialogTool tool;
  // Looked up again on each prompt, with zenity before kdialog.
  if (!FindExecutable("zenity").empty())
    tool = EDialogTool::Zenity;
  else if (!FindExecutable("kdialog").empty())
    tool = EDialogTool::KDialog;
  else
    return false;
  // Built in place in the list, because ChildProcess cannot be copied; it is removed again if the
  // program does not start.
  Pending& pending = mPending.emplace_back();
  if (!pending.process.Start(BuildDialogCommand(tool, request), true))
  {
    mPending.pop_back();
    return false;
  }
  // Stored only after a successful start; on failure the completion is dropped uncalled and false
  // tells the caller to ask another way.
  pending.completion = std::move(completion);
  return true;
}

void DialogToolPrompter::Poll()
{
  for (auto it = mPending.begin(); it != mPending.end();)
  {
    if (!it->process.Poll())
    {
      ++it;
      continue;
    }
    std::string path;
    // A nonzero exit, such as a cancelled dialog, leaves the path empty.
    if (it->process.ExitCode() == 0)
    {
      path = it->process.Output();
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
      if (path.find('\n') != std::string::npos)
        path.clear(); // one path was asked for
    }
    // The entry is erased before the completion runs; inserting into a std::list keeps it valid,
    // so a completion may start another prompt.
    PromptCompletion completion = std::move(it->completion);
    it = mPending.erase(it);
    if (completion)
      completion(path);
  }
}

IFilePrompter* GetFilePrompterOverride() { return gOverride.load(); }
void SetFilePrompterOverride(IFilePrompter* prompter) { gOverride.store(prompter); }

} // namespace os
