// Matching the names a user types (parameters, presets) against the names korvel-host knows:
// without regard to case, and the nearest names for a name that matches none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// True when a and b hold the same letters, ignoring ASCII case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

/// Up to count of candidates, nearest to wanted first (edit distance without regard to case, a
/// candidate that contains wanted counting as near); each candidate at most once.
std::vector<std::string> nearestNames(std::string_view wanted, const std::vector<std::string>& candidates,
                                      size_t count = 3);

/// The texts quoted and joined: "a", "b" or "c".
std::string quotedList(const std::vector<std::string>& texts, std::string_view lastJoin = " or ");
