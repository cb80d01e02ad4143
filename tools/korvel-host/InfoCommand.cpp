// See InfoCommand.h.
#include "InfoCommand.h"

#include "ParamNames.h"
#include "Say.h"

#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"

#include <fmt/format.h>

#include <string>

namespace
{
// A null or empty text prints as "-".
std::string orDash(const char* text) { return text && *text ? text : "-"; }

// The names of the set flags, joined by commas in this fixed order; other bits are not shown.
// Automatable and stepped give "automatable,stepped", and no known flag gives "-".
std::string paramFlagsText(uint32_t flags)
{
  std::string text;
  auto add = [&](uint32_t bit, const char* name) {
    if (flags & bit)
    {
      if (!text.empty())
        text += ',';
      text += name;
    }
  };
  add(CLAP_PARAM_IS_AUTOMATABLE, "automatable");
  add(CLAP_PARAM_IS_STEPPED, "stepped");
  add(CLAP_PARAM_IS_ENUM, "enum");
  add(CLAP_PARAM_IS_HIDDEN, "hidden");
  add(CLAP_PARAM_IS_READONLY, "readonly");
  add(CLAP_PARAM_IS_BYPASS, "bypass");
  add(CLAP_PARAM_IS_MODULATABLE, "modulatable");
  return text.empty() ? "-" : text;
}

// Space-separated names with the trailing space removed. Unlike the flags, no dialect gives an
// empty text. The same function prints the preferred dialect.
std::string dialectsText(uint32_t dialects)
{
  std::string text;
  if (dialects & CLAP_NOTE_DIALECT_CLAP)
    text += "clap ";
  if (dialects & CLAP_NOTE_DIALECT_MIDI)
    text += "midi ";
  if (dialects & CLAP_NOTE_DIALECT_MIDI_MPE)
    text += "mpe ";
  if (dialects & CLAP_NOTE_DIALECT_MIDI2)
    text += "midi2 ";
  if (!text.empty())
    text.pop_back();
  return text;
}

// One line per descriptor field. The features are a null-terminated array; a null array or no
// feature prints "-".
void printDescriptor(std::FILE* out, const clap_plugin_descriptor_t& d)
{
  say(out, "plug-in {}\n", orDash(d.id));
  say(out, "  name         {}\n", orDash(d.name));
  say(out, "  vendor       {}\n", orDash(d.vendor));
  say(out, "  version      {}\n", orDash(d.version));
  say(out, "  description  {}\n", orDash(d.description));
  say(out, "  url          {}\n", orDash(d.url));
  say(out, "  manual url   {}\n", orDash(d.manual_url));
  say(out, "  support url  {}\n", orDash(d.support_url));
  std::string features;
  for (const char* const* f = d.features; f && *f; ++f)
  {
    if (!features.empty())
      features += ' ';
    features += *f;
  }
  say(out, "  features     {}\n", features.empty() ? "-" : features);
  say(out, "  CLAP version {}.{}.{}\n", d.clap_version.major, d.clap_version.minor, d.clap_version.revision);
}

void printPorts(std::FILE* out, const ClapHostedPlugin& plugin)
{
  say(out, "audio ports\n");
  // Inputs are listed before outputs, for audio here and for notes below.
  for (bool isInput : {true, false})
    for (const auto& port : plugin.AudioPortInfos(isInput))
      say(out, "  {:<4} id {} \"{}\" {} channel(s) {}{}\n", isInput ? "in" : "out", port.id, port.name,
          port.channel_count, orDash(port.port_type), (port.flags & CLAP_AUDIO_PORT_IS_MAIN) ? " main" : "");
  // The configurations are printed only when the plug-in offers the extension. An entry whose get
  // fails is skipped, and a side without a main port shows 0 channels.
  if (const auto* configs = plugin.AudioPortsConfig())
  {
    const uint32_t count = configs->count(&plugin.Plugin());
    for (uint32_t i = 0; i < count; ++i)
    {
      clap_audio_ports_config_t config{};
      if (configs->get(&plugin.Plugin(), i, &config))
        say(out, "  configuration {} \"{}\": {} in, {} out\n", config.id, config.name,
            config.has_main_input ? config.main_input_channel_count : 0,
            config.has_main_output ? config.main_output_channel_count : 0);
    }
  }
  say(out, "note ports\n");
  for (bool isInput : {true, false})
    for (const auto& port : plugin.NotePortInfos(isInput))
      say(out, "  {:<4} id {} \"{}\" dialects {} (preferred {})\n", isInput ? "in" : "out", port.id, port.name,
          dialectsText(port.supported_dialects), dialectsText(port.preferred_dialect));
  say(out, "latency {} samples\n", plugin.LatencySamples());
}

void printParams(std::FILE* out, const ClapHostedPlugin& plugin)
{
  const auto infos = plugin.ParamInfos();
  int automatable = 0;
  for (const auto& info : infos)
    automatable += (info.flags & CLAP_PARAM_IS_AUTOMATABLE) ? 1 : 0;
  say(out, "parameters {} ({} automatable)\n", infos.size(), automatable);
  // The header uses the same column widths as each row below.
  say(out, "  {:>3}  {:<10}  {:<26}  {:<29}  {:>10}  {:>10}  {:>10}  {:<14}  {}\n", "#", "id", "name", "key", "min",
      "max", "default", "default text", "flags");
  for (size_t i = 0; i < infos.size(); ++i)
  {
    const auto& info = infos[i];
    // The plug-in's own text for the default value, printed as "?" when it gives none.
    const auto text = plugin.ValueToText(info.id, info.default_value);
    const std::string key = paramKeyOf(info.id);
    say(out, "  {:>3}  0x{:08X}  {:<26}  {:<29}  {:>10g}  {:>10g}  {:>10g}  {:<14}  {}\n", i, info.id, info.name,
        key.empty() ? "-" : key, info.min_value, info.max_value, info.default_value, text ? *text : "?",
        paramFlagsText(info.flags));
  }
}
} // namespace

// A module that does not load fails before anything is printed. A null descriptor is skipped. A
// plug-in that cannot be created ends the command with 1, after the earlier plug-ins have been
// printed.
int runInfoCommand(const std::string& modulePath, std::FILE* out)
{
  std::string error;
  const auto module = ClapModule::Load(modulePath, error);
  if (!module)
  {
    say(stderr, "korvel-host: {}\n", error);
    return 1;
  }
  say(out, "module {}\n", modulePath);
  const uint32_t count = module->PluginCount();
  say(out, "plug-ins {}\n", count);
  for (uint32_t i = 0; i < count; ++i)
  {
    const clap_plugin_descriptor_t* descriptor = module->Descriptor(i);
    if (!descriptor)
      continue;
    printDescriptor(out, *descriptor);
    const auto plugin = ClapHostedPlugin::Create(*module, descriptor->id, error);
    if (!plugin)
    {
      say(stderr, "korvel-host: {}\n", error);
      return 1;
    }
    printPorts(out, *plugin);
    printParams(out, *plugin);
  }
  return 0;
}
