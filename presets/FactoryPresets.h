// The plug-in's factory presets: 73 definitions in slot order, 36 of them start candidates.
// Constant data, read on the thread that constructs the plug-in.
#pragma once

#include <span>
#include <string_view>

namespace yarvo
{

/// One entry of a preset definition: a parameter index (EParams) and a plain value in the
/// parameter's own units (hertz, decibels, milliseconds, choice index, ...).
struct PresetValue
{
  int param;
  double value;
};

struct FactoryPresetDefinition
{
  std::string_view name;
  bool startCandidate;
  std::span<const PresetValue> entries;
};

inline constexpr int kNumFactoryPresets = 73;
inline constexpr int kNumStartCandidates = 36;

/// The 73 definitions; index = framework preset slot = list index.
std::span<const FactoryPresetDefinition> factoryPresetDefinitions();

} // namespace yarvo
