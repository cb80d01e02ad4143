// See ParamNames.h.
#include "ParamNames.h"

#include "Numbers.h"
#include "TextMatch.h"
#include "framework/plugin/NumberText.h"
#include "vocab/ParamGroups.h"
#include "vocab/Params.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

std::string paramKeyOf(clap_id id)
{
  const int index = yarvo::paramIndexFromId(id);
  return index < 0 ? std::string() : std::string(yarvo::kParamKeys[static_cast<size_t>(index)]);
}

clap_id paramIdOfKey(const std::string& key) { return yarvo::fnv1a32(key); }

bool morphDrivesParam(clap_id id)
{
  const int index = yarvo::paramIndexFromId(id);
  return index >= 0 && yarvo::morphRowOf(index) >= 0;
}

ParamResolver::ParamResolver(const ClapHostedPlugin& plugin)
  : mPlugin(plugin),
    mInfos(plugin.ParamInfos())
{}

const clap_param_info_t* ParamResolver::find(const std::string& name, std::string& error) const
{
  const clap_id id = paramIdOfKey(name);
  for (const auto& info : mInfos)
    if (info.id == id || name == info.name)
      return &info;
  for (const auto& info : mInfos)
    if (equalsIgnoringCase(name, paramKeyOf(info.id)) || equalsIgnoringCase(name, info.name))
      return &info;
  std::vector<std::string> names;
  for (const auto& info : mInfos)
  {
    names.push_back(info.name);
    names.push_back(paramKeyOf(info.id));
  }
  error = fmt::format("no parameter with the key or name \"{}\"; nearest: {} (korvel-host info lists them)", name,
                      quotedList(nearestNames(name, names), ", "));
  return nullptr;
}

std::vector<std::string> ParamResolver::enumTexts(const clap_param_info_t& info) const
{
  std::vector<std::string> texts;
  if (!(info.flags & CLAP_PARAM_IS_ENUM))
    return texts;
  for (double v = std::ceil(info.min_value); v <= info.max_value && texts.size() < 64; v += 1.0)
    texts.push_back(text(info, v));
  return texts;
}

std::string ParamResolver::text(const clap_param_info_t& info, double value) const
{
  const auto shown = mPlugin.ValueToText(info.id, value);
  return shown ? *shown : fmt::format("{}", value);
}

bool ParamResolver::textBeyondRange(const clap_param_info_t& info, const std::string& text, double value) const
{
  // Only a bound can be a clamped value; a text without a number is one of the plug-in's own.
  const auto number = findTypedNumber(text);
  if ((value > info.min_value && value < info.max_value) || !number)
    return false;
  // A bound shown without a number ("R inf") is open: every number beyond it reads as it.
  if (!(info.flags & CLAP_PARAM_IS_STEPPED) && !findTypedNumber(this->text(info, value)))
    return false;
  // Nudge the number both ways, written with the text's own decimal point: a text at the bound
  // reads as a value inside the range on one side; a text beyond it stays clamped on both.
  const bool decimalComma = text.substr(number->from, number->to - number->from).find(',') != std::string::npos;
  const double step = (info.flags & CLAP_PARAM_IS_STEPPED) ? 1.0 : std::max(std::abs(number->value), 1e-3) * 1e-6;
  for (const double nudged : {number->value - step, number->value + step})
  {
    std::string written = fmt::format("{:.12f}", nudged);
    if (decimalComma)
      std::replace(written.begin(), written.end(), '.', ',');
    const std::string probe = text.substr(0, number->from) + written + text.substr(number->to);
    const auto read = mPlugin.TextToValue(info.id, probe);
    if (read && *read > info.min_value && *read < info.max_value)
      return false;
  }
  return true;
}

std::optional<double> ParamResolver::value(const clap_param_info_t& info, const std::string& given,
                                           std::string& error) const
{
  const std::vector<std::string> values = enumTexts(info);
  const std::string takes = values.empty() ? std::string() : fmt::format("; it takes {}", quotedList(values));
  for (size_t i = 0; i < values.size(); ++i)
    if (equalsIgnoringCase(values[i], given))
      return std::ceil(info.min_value) + static_cast<double>(i);
  const std::string range = fmt::format("{} .. {}", text(info, info.min_value), text(info, info.max_value));
  // What the plug-in reads in the text: a display text, a number with its unit, an enum's own
  // number ("2x" or "2" for "os 2x").
  const std::optional<double> read = mPlugin.TextToValue(info.id, given);
  const bool stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
  double number = 0.0;
  // A stepped value also reads with a decimal comma here, so that "0,5" gets the whole-number reason.
  static constexpr TextUnit kPlain[] = {{"", 1.0}};
  if (parseWholeNumber(given, number) || (stepped && readNumberWithUnit(given, kPlain, number)))
  {
    const bool inRange = std::isfinite(number) && number >= info.min_value && number <= info.max_value;
    if (inRange && stepped && number != std::round(number))
    {
      error = fmt::format("{} is no value of \"{}\": it takes whole numbers {} .. {}{}", given, info.name,
                          info.min_value, info.max_value, values.empty() ? "" : " or " + quotedList(values));
      return std::nullopt;
    }
    // An enum's index that one of its texts holds as another value ("2": "os 4x" or "os 2x").
    if (inRange && !values.empty() && read && *read != number)
    {
      error = fmt::format("{} reads two ways for \"{}\": as the index of \"{}\" and as \"{}\"; write the one meant",
                          given, info.name, text(info, number), text(info, *read));
      return std::nullopt;
    }
    if (inRange)
      return number;
    if (std::isnan(number))
    {
      error = fmt::format("{} is not a number; \"{}\" takes {} .. {}{}", given, info.name, info.min_value,
                          info.max_value, takes);
      return std::nullopt;
    }
    if (values.empty() || !read)
    {
      // The range as the plug-in shows it, where that differs from the plain figures.
      const std::string plain = fmt::format("{} .. {}", info.min_value, info.max_value);
      error = fmt::format("{} is outside {}{} of \"{}\"{}", given, plain, range == plain ? "" : " (" + range + ")",
                          info.name, takes);
      return std::nullopt;
    }
  }
  if (!read)
  {
    // An enum names its values; any other parameter takes a number, plain or typed with a unit.
    const std::string numbers =
        fmt::format("; it takes a plain number {} .. {} or a text as a host's value entry reads it, such as \"{}\" "
                    "(korvel-host render --help says which)",
                    info.min_value, info.max_value, text(info, (info.min_value + info.max_value) / 2));
    error = fmt::format("\"{}\" is no value of \"{}\"{}", given, info.name, values.empty() ? numbers : takes);
    return std::nullopt;
  }
  // An enum's text names one value exactly; a number the plug-in clamped lies beyond the range.
  if (values.empty() && textBeyondRange(info, given, *read))
  {
    error = fmt::format("\"{}\" is outside {} of \"{}\"{}", given, range, info.name, takes);
    return std::nullopt;
  }
  return *read;
}

std::optional<std::pair<clap_id, double>> ParamResolver::resolve(const std::string& name, const std::string& text,
                                                                 std::string& error) const
{
  const clap_param_info_t* info = find(name, error);
  if (!info)
    return std::nullopt;
  const auto v = value(*info, text, error);
  if (!v)
    return std::nullopt;
  return std::pair{info->id, *v};
}
