// The plug-in's parameters as a user names them on korvel-host's command line and in event files:
// by key (par_main_cutoff_hz) or display name ("main hz"), without regard to case, with values as
// plain numbers or display texts that must lie in the parameter's range. Main thread.
#pragma once

#include "framework/clap/ClapHostedPlugin.h"

#include <optional>
#include <string>
#include <vector>

/// The stable key of the parameter with this id, or empty for an id the plug-in does not define.
std::string paramKeyOf(clap_id id);
/// The id of a parameter key.
clap_id paramIdOfKey(const std::string& key);
/// True for the parameters the morph blend drives while the morph plays (kMorphParams).
bool morphDrivesParam(clap_id id);

class ParamResolver
{
public:
  explicit ParamResolver(const ClapHostedPlugin& plugin);

  /// The parameter named by key or display name; null with a reason (and the nearest names) in error.
  const clap_param_info_t* find(const std::string& name, std::string& error) const;
  /// The plain value of text for info: a number or a display text within the range; nullopt with
  /// a reason in error (an enum's reason lists its values).
  std::optional<double> value(const clap_param_info_t& info, const std::string& text, std::string& error) const;
  /// find and value together.
  std::optional<std::pair<clap_id, double>> resolve(const std::string& name, const std::string& text,
                                                    std::string& error) const;
  /// The display text of a value, or the number when the plug-in gives none.
  std::string text(const clap_param_info_t& info, double value) const;

private:
  /// The display texts of an enum parameter's values, lowest first.
  std::vector<std::string> enumTexts(const clap_param_info_t& info) const;
  /// True when a display text the plug-in read as the bound `value` names a value beyond the range
  /// (the plug-in clamps what it reads).
  bool textBeyondRange(const clap_param_info_t& info, const std::string& text, double value) const;

  const ClapHostedPlugin& mPlugin;
  std::vector<clap_param_info_t> mInfos;
};
