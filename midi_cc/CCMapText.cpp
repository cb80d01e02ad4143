// See CCMapText.h.
#include "midi_cc/CCMapText.h"

#include "vocab/Params.h"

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
      // The classic locale keeps the decimal point a period whatever the global locale is, so
      // problemOf, which reads with the same locale, parses the numbers back.
      line.imbue(std::locale::classic());
      line.precision(10);
      // The field order is the order problemOf extracts them in.
      line << cc << ' ' << binding.param << ' ' << binding.min << ' ' << binding.max << ' ' << binding.channel;
      lines.push_back(line.str());
    }
  return lines;
}

std::string CCMapTextRefusal::text() const { return "line " + std::to_string(line) + ": " + what; }

namespace
{

/// What is wrong with one binding line, or nothing.
std::optional<std::string> problemOf(const std::string& text, CCBinding& binding)
{
  // Reading uses the same classic locale as ccMapToLines writes with.
  std::istringstream line(text);
  line.imbue(std::locale::classic());
  int cc = 0;
  // Only these five extractions are checked, so anything after the fifth field is never read.
  if (!(line >> cc >> binding.param >> binding.min >> binding.max >> binding.channel))
    return "needs five numbers";
  if (cc < 0 || cc >= kNumControllers)
    return "no controller " + std::to_string(cc);
  if (binding.param < 0 || binding.param >= kNumParams)
    return "no parameter " + std::to_string(binding.param);
  if (binding.channel < 0 || binding.channel > kMaxChannel)
    return "no channel " + std::to_string(binding.channel);
  if (!isSoundBinding(binding))
    return "range not within 0 to 1";
  // The controller is stored only once every check has passed.
  binding.cc = cc;
  return std::nullopt;
}

} // namespace

CCMapTextRead ccMapFromLines(const std::vector<std::string>& lines)
{
  CCMapTextRead read;
  for (size_t n = 0; n < lines.size(); ++n)
  {
    if (lines[n].find_first_not_of(" \t\r") == std::string::npos)
      continue;
    CCBinding binding;
    if (std::optional<std::string> problem = problemOf(lines[n], binding))
    {
      // Dropping what was already read makes a refusal all or nothing.
      read.bindings.clear();
      read.refusal = CCMapTextRefusal{n + 1, std::move(*problem)};
      return read;
    }
    // Bindings of one controller keep their line order, which decides their first binding.
    read.bindings[binding.cc].push_back(binding);
  }
  return read;
}

} // namespace yarvo::midi_cc
