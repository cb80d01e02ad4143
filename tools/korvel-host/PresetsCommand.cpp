// See PresetsCommand.h.
#include "PresetsCommand.h"

#include "PresetLoad.h"
#include "Say.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/clap/ClapPresetAbi.h"

#include <fmt/format.h>

#include <string>

namespace
{
/// A name or path as one line of text: control characters (C0, DEL and C1, which would break the
/// line or drive the terminal) and the backslash are written as C escapes.
std::string oneLine(const char* text)
{
  std::string out;
  for (const auto* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
  {
    if (*c == '\\')
      out += "\\\\";
    else if (*c == '\n')
      out += "\\n";
    else if (*c == '\r')
      out += "\\r";
    else if (*c == '\t')
      out += "\\t";
    else if (*c < 0x20 || *c == 0x7F)
      out += fmt::format("\\x{:02X}", *c);
    else if (*c == 0xC2 && c[1] >= 0x80 && c[1] <= 0x9F) // U+0080 to U+009F in UTF-8
      out += fmt::format("\\u{:04X}", *++c);
    else
      out += static_cast<char>(*c);
  }
  return out;
}
} // namespace

int runPresetsCommand(const std::string& modulePath, std::FILE* out)
{
  std::string error;
  const auto module = ClapModule::Load(modulePath, error);
  if (!module)
  {
    say(stderr, "korvel-host: {}\n", error);
    return 1;
  }
  const clap_plugin_descriptor_t* descriptor = module->Descriptor(0);
  const auto plugin = descriptor ? ClapHostedPlugin::Create(*module, descriptor->id, error) : nullptr;
  if (!plugin)
  {
    say(stderr, "korvel-host: {}\n", descriptor ? error : "the module offers no plug-in");
    return 1;
  }
  const clap_plugin_t& p = plugin->Plugin();
  if (!p.get_extension(&p, YARVO_EXT_PRESET_LIST))
  {
    say(stderr, "korvel-host: the plug-in lists no presets\n");
    return 1;
  }
  // One entry, one line, whatever a user preset's file name holds; the index is a handle that
  // render --preset takes too.
  for (const PresetEntry& entry : listPresets(*plugin))
  {
    if (!entry.path.empty())
      say(out, "{:3}  {}  ({})\n", entry.index, oneLine(entry.name.c_str()), oneLine(entry.path.c_str()));
    else
      say(out, "{:3}  {}\n", entry.index, oneLine(entry.name.c_str()));
  }
  return 0;
}
