// CC map files: builds and applies the sectioned text file that carries the CC bindings ("midi-cc")
// and, through the extra-section hooks, the CC modulation settings ("midi-cc-mod"); saves and
// loads it. The editor's buttons and file prompts call saveToFile / loadFromFile. UI thread.
//
// Mediator offers map() (a CCMap) and refreshUI().
#pragma once

#include "files/YarvoFile.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CCMapText.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace yarvo::midi_cc
{

/// The name of the bindings section in CC map files.
inline constexpr const char* kCcMapSection = "midi-cc";

/// Result of a load (outside the template, so that callers may name it without the mediator).
enum class CCFileLoadResult
{
  Applied, ///< the file's bindings (and extra sections) replaced the current ones
  Trimmed, ///< applied, but bindings over the map's bounds (see boundBindings) were left out
  Unreadable, ///< the file could not be read or is not a sectioned text file: nothing changed
  NoCcSection, ///< the file has no "midi-cc" section: nothing changed
  Refused ///< a line of the "midi-cc" section is unusable: nothing changed (the refusal says which)
};

template <class Mediator>
class CCFileOrchestrator
{
public:
  using LoadResult = CCFileLoadResult;

  CCFileOrchestrator(Mediator* mediator, std::string pluginName, std::string version,
                     std::function<std::string()> folder, const std::function<void()>& afterApply)
    : folder(std::move(folder)),
      afterApply(afterApply),
      mMediator(mediator),
      mPluginName(std::move(pluginName)),
      mVersion(std::move(version))
  {}

  void setExtraSectionHooks(std::function<void(YarvoFile&)> writer, std::function<void(const YarvoFile&)> reader)
  {
    extraWriter = std::move(writer);
    extraReader = std::move(reader);
  }

  /// The file of the bindings as they act: "midi-cc", then whatever the extra writer adds.
  YarvoFile buildFile() const
  {
    YarvoFile file(mPluginName, mVersion);
    file.setSection(kCcMapSection, ccMapToLines(mMediator->map().actingBindings()));
    if (extraWriter)
      extraWriter(file);
    return file;
  }

  /// Applies a file: nothing when it has no "midi-cc" section (NoCcSection) or a line of it is
  /// unusable (Refused; refusal, when given, says which line and why). Otherwise the before hook
  /// (the undo step), the bindings replaced (an empty section clears them; Trimmed when some were
  /// over the map's bounds and left out), the controls refreshed, the extra reader, then the
  /// after hook.
  LoadResult applyFile(const YarvoFile& file, std::string* refusal = nullptr)
  {
    if (!file.hasSection(kCcMapSection))
      return LoadResult::NoCcSection;
    CCMapTextRead read = ccMapFromLines(file.section(kCcMapSection));
    if (read.refusal)
    {
      if (refusal)
        *refusal = read.refusal->text();
      return LoadResult::Refused;
    }
    if (beforeApply)
      beforeApply();
    const size_t leftOut = mMediator->map().replace(std::move(read.bindings));
    mMediator->refreshUI();
    if (extraReader)
      extraReader(file);
    if (afterApply)
      afterApply();
    return leftOut > 0 ? LoadResult::Trimmed : LoadResult::Applied;
  }

  /// Writes the current bindings to path; true only when the whole file is on the disk (a failed
  /// write leaves any old file intact). The caller tells the user when it fails.
  bool saveToFile(const std::string& path) const { return !path.empty() && buildFile().saveToFile(path); }

  LoadResult loadFromFile(const std::string& path, std::string* refusal = nullptr)
  {
    const std::optional<YarvoFile> file = YarvoFile::loadFromFile(path);
    if (!file)
      return LoadResult::Unreadable;
    return applyFile(*file, refusal);
  }

  const std::string& defaultFileName() const { return mDefaultFileName; }

  /// Start folder of the file prompts.
  std::function<std::string()> folder;
  /// Run at the end of a load.
  std::function<void()> afterApply;
  /// Adds further sections when a file is built / reads them when a file is applied.
  std::function<void(YarvoFile&)> extraWriter;
  std::function<void(const YarvoFile&)> extraReader;
  /// Run before a load changes anything (records the undo step).
  std::function<void()> beforeApply;

private:
  Mediator* mMediator;
  std::string mPluginName;
  std::string mVersion;
  std::string mDefaultFileName = "ccmap.yarvo";
};

} // namespace yarvo::midi_cc
