// See PresetLoad.h.
#include "PresetLoad.h"

#include "InputFile.h"
#include "Numbers.h"
#include "TextMatch.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPresetAbi.h"
#include "framework/plugin/FxpProgram.h"

#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

// Asks the plug-in's preset-list extension for its entries; a plug-in without that extension gives
// an empty list.
std::vector<PresetEntry> listPresets(const ClapHostedPlugin& plugin)
{
  std::vector<PresetEntry> entries;
  const clap_plugin_t& p = plugin.Plugin();
  const auto* list = static_cast<const yarvo_plugin_preset_list_t*>(p.get_extension(&p, YARVO_EXT_PRESET_LIST));
  const uint32_t count = list ? list->count(&p) : 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    char name[CLAP_NAME_SIZE] = {};
    char path[CLAP_PATH_SIZE] = {};
    // An entry whose get fails is skipped, but its index stays the list position i, so the indexes
    // in the result can have gaps and need not match vector positions.
    if (list->get(&p, i, name, sizeof(name), path, sizeof(path)))
      entries.push_back({i, name, path});
  }
  return entries;
}

namespace
{
/// Why the file at path is no program file the plug-in could read: the system's reason, a special
/// or empty file, or what the program reader finds wrong with its header; nothing when it looks
/// whole.
std::optional<std::string> presetFileFault(const std::string& path)
{
  InputFile file;
  std::string reason;
  if (!file.Open(path, reason))
    return reason;
  if (file.Size() == 0)
    return "the file is empty";
  char head[kFxpHeaderSize] = {};
  // Only the header is read, from offset 0; a short file or failed read hands fewer bytes, or
  // none, to ReadFxpHeader.
  const ssize_t got = ::pread(file.Fd(), head, sizeof(head), 0);
  FxpHeader header = ReadFxpHeader(std::string_view(head, got > 0 ? static_cast<size_t>(got) : 0));
  // The header gets the opened file's real size before FormFault judges it.
  header.fileSize = static_cast<uint64_t>(file.Size());
  if (std::string fault = header.FormFault(); !fault.empty())
    return fault;
  return std::nullopt;
}

LoadedPreset loadFile(const clap_plugin_t& p, const clap_plugin_preset_load_t& load, const std::string& file,
                      std::string& error)
{
  std::error_code ec;
  // The plug-in gets an absolute path; if that cannot be formed (ec set), the load counts as
  // refused, as a plug-in refusal would.
  const std::string path = std::filesystem::absolute(file, ec).string();
  std::optional<std::string> fault = presetFileFault(file);
  // The plug-in is asked only once the file's own check has found no fault.
  if (!fault && (ec || !load.from_location(&p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), nullptr)))
    fault = "the plug-in refused it: a program of another plug-in, or a damaged state";
  if (!fault)
    return LoadedPreset::File;
  error = fmt::format("cannot load the preset file {}: {}", file, *fault);
  return LoadedPreset::Failed;
}

/// The listed entry named text as written, else the first that matches without regard to case,
/// else the one at the index text gives; null for none.
const PresetEntry* findEntry(const std::vector<PresetEntry>& presets, const std::string& text)
{
  // Lookup order: an exact name first, then a name in any case, then an index. A preset named "3"
  // is found by its name before the entry with index 3.
  for (const PresetEntry& entry : presets)
    if (entry.name == text)
      return &entry;
  for (const PresetEntry& entry : presets)
    if (equalsIgnoringCase(entry.name, text))
      return &entry;
  uint32_t index = 0;
  // Only an all-digit text is taken as an index.
  if (text.find_first_not_of("0123456789") == std::string::npos && parseWholeNumber(text, index))
    for (const PresetEntry& entry : presets)
      if (entry.index == index)
        return &entry;
  return nullptr;
}
} // namespace

LoadedPreset loadPresetIntoPlugin(const ClapHostedPlugin& plugin, const std::string& nameIndexOrPath,
                                  std::string& error)
{
  const clap_plugin_t& p = plugin.Plugin();
  const auto* load = static_cast<const clap_plugin_preset_load_t*>(p.get_extension(&p, CLAP_EXT_PRESET_LOAD));
  if (!load)
  {
    error = "the plug-in cannot load presets";
    return LoadedPreset::Failed;
  }
  const std::string& text = nameIndexOrPath;
  // A text longer than four characters ending in ".fxp", in any case, is always read as a file
  // path and never looked up in the list.
  if (text.size() > 4 && equalsIgnoringCase(text.substr(text.size() - 4), ".fxp"))
    return loadFile(p, *load, text, error);

  const std::vector<PresetEntry> presets = listPresets(plugin);
  const PresetEntry* found = findEntry(presets, text);
  // A listed user preset loads through its file, so it reports File.
  if (found && !found->path.empty())
    return loadFile(p, *load, found->path, error);
  // Anything else goes to the plug-in by the listed name, or by the text as given when nothing
  // matched.
  if (load->from_location(&p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                          found ? found->name.c_str() : text.c_str()))
    return LoadedPreset::Plugin;
  // Only when the plug-in refuses too does the error offer the nearest listed names.
  std::vector<std::string> names;
  for (const PresetEntry& entry : presets)
    names.push_back(entry.name);
  error = fmt::format("no preset named \"{}\"; nearest: {} (korvel-host presets lists them)", text,
                      quotedList(nearestNames(text, names), ", "));
  return LoadedPreset::Failed;
}
