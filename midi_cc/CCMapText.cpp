// See CCMapText.h.
#include "midi_cc/CCMapText.h"

#include <locale>
#include <sstream>

namespace yarvo::midi_cc
{

std::vector<std::string> ccMapToLines(const CCBindings& bindings)
{
  std::vector<std::string> lines;
  for (const auto& [cc, list] : bindings)
    for (const CCBinding& binding : list)
    {
      std::ostringstream line;
      line.imbue(std::locale::classic());
      line.precision(10);
      line << cc << ' ' << binding.param << ' ' << binding.min << ' ' << binding.max << ' ' << binding.channel;
      lines.push_back(line.str());
    }
  return lines;
}

CCBindings ccMapFromLines(const std::vector<std::string>& lines)
{
  CCBindings bindings;
  for (const std::string& text : lines)
  {
    std::istringstream line(text);
    line.imbue(std::locale::classic());
    int cc = 0;
    CCBinding binding;
    if (!(line >> cc >> binding.param >> binding.min >> binding.max >> binding.channel))
      continue;
    if (cc < 0 || cc >= kNumControllers || binding.param < 0 || !isSoundBinding(binding))
      continue;
    binding.cc = cc;
    bindings[cc].push_back(binding);
  }
  return bindings;
}

} // namespace yarvo::midi_cc
