// The words that layout files store for control ids: parameters by their stable key, the other
// placeable controls by their enumerator name, spacers and unnamed ids by their number.
// Pure lookups, any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace yarvo
{

struct AltControlKey
{
  int id;
  std::string_view key;
};

/// The layout words of the non-parameter controls; no other id has a word.
extern const std::array<AltControlKey, 23> kAltControlKeys;

/// The word of a control id: the parameter key for a parameter index, else the `kAltControlKeys`
/// word, else empty (the caller then writes the number).
std::string controlKeyOf(int id);

/// The id of a layout word: the parameter index whose key equals `key`, else the
/// `kAltControlKeys` id, else -1.
int controlIdOf(std::string_view key);

} // namespace yarvo
