// The timed events of an offline render, read from a small text file. Main thread.
//
// One event per line; blank lines are ignored, and so is the rest of a line from a '#' where a word
// starts (outside quotes): "F#3" is a word. A line is a time in seconds
// followed by the event:
//   0.50  note-on  45 [velocity 1-127, default 100] [channel 1-16, default 1]
//   0.75  note-off A2 [channel]
//   1.00  cc       74 <value 0-127> [channel]
//   1.25  param    <key or display name> <value, the rest of the line>
//   1.50  morph    <x 0-1> <y 0-1>        (the morph position: par_morph_x and par_morph_y)
// A display name with spaces is written in double quotes ("main hz"). Numbers are read as a
// person types them ("0,5" too); a note also by its name ("C4" is 60). A parameter value, and each
// morph coordinate, is read as korvel-host's --set reads it (ParamResolver): "-6 dB", "A4", "os 4x".
// A line that does not parse is refused with the word that is wrong.
// A file that cannot be read (a folder, a read error), no regular file (a FIFO, a device), a file
// larger than kMaxEventFileBytes and a line longer than kMaxEventLineBytes are errors: the events
// are held in memory for the render, so the file's size bounds that memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RenderEvent
{
  enum class Kind
  {
    NoteOn,
    NoteOff,
    ControlChange,
    Param
  };
  double seconds = 0.0;
  Kind kind = Kind::NoteOn;
  int number = 0; ///< note or controller number
  int value = 0; ///< velocity or controller value
  int channel = 1; ///< 1..16
  std::string param; ///< key or display name (Param)
  std::string text; ///< the value as written (Param)
  int line = 0; ///< the line of the file it was read from
};

/// The longest line an event file may hold, in bytes.
inline constexpr size_t kMaxEventLineBytes = 4096;
/// The largest event file read, in bytes (some 150 000 lines of notes or parameter changes).
inline constexpr int64_t kMaxEventFileBytes = 4 * 1024 * 1024;

/// The events of the file in time order (equal times keep their order); nullopt with the reason
/// (file and line) in error when a line does not parse.
std::optional<std::vector<RenderEvent>> readEventFile(const std::string& path, std::string& error);

/// Splits a line into words; double quotes group words with spaces.
std::vector<std::string> splitWords(const std::string& line);
