// The text lines of the "midi-cc" section of CC map files: one line per binding,
// "<controller> <parameter> <min> <max> <channel>". Any thread (pure functions).
#pragma once

#include "midi_cc/CCBinding.h"

#include <optional>
#include <string>
#include <vector>

namespace yarvo::midi_cc
{

/// One line per binding, controllers ascending and list order; numbers in the stream's default
/// notation with 10 significant digits.
std::vector<std::string> ccMapToLines(const CCBindings& bindings);

/// Why a set of lines was refused: which line (1 for the first of the section) and what is wrong
/// with it, in the user's words.
struct CCMapTextRefusal
{
  size_t line = 0;
  std::string what;

  /// "line <n>: <what>"
  std::string text() const;
};

/// What reading the lines gave: every binding, or the refusal of them all.
struct CCMapTextRead
{
  CCBindings bindings;
  std::optional<CCMapTextRefusal> refusal;
};

/// Reads lines written by ccMapToLines, all or nothing: the first line whose five fields do not
/// read, whose controller is outside 0 to 127, whose parameter is none of the plug-in's, whose
/// range is not finite within 0 to 1 or whose channel is not 0 to 16 refuses the whole set (no
/// bindings). Blank lines and text after the fifth field are ignored; no line gives no bindings.
CCMapTextRead ccMapFromLines(const std::vector<std::string>& lines);

} // namespace yarvo::midi_cc
