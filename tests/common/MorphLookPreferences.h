// Test programs share the module-wide preferences store: a test that stores morph look settings
// puts them back to "not set" with this, so that later instances start from the exact defaults
// (a stored default reads back as its six-decimal text, not bit for bit).
#pragma once

#include "files/Preferences.h"

namespace yarvo::test
{

inline void forgetMorphLookPreferences()
{
  yarvo::Preferences& prefs = yarvo::Preferences::instance();
  for (const std::string_view key :
       {yarvo::pref::kMorphFieldLineBrightness, yarvo::pref::kIsoLevels, yarvo::pref::kGridStep})
    prefs.set(key, "");
  prefs.save();
}

} // namespace yarvo::test
