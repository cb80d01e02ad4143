// See CcModTable.h.
#include "midi_cc/CcModTable.h"

#include "files/YarvoFile.h"
#include "framework/plugin/IByteChunk.h"
#include "midi_cc/CcModState.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace yarvo::midi_cc
{

namespace
{

// One parsed row, held until the whole piece has checked out; row is the kCcModParams index, not
// the parameter index.
struct ModRow
{
  int row = -1;
  uint8_t mode = 0;
  uint8_t scale = 0;
  double depth = 0.0;
  uint8_t bipolar = 0;
};

// Reads the own mode, not the mode in effect, so modulation that a note tracker forces never makes
// a row stored. A NaN depth is unequal to 0.0, so it counts as set.
bool rowIsDefault(const CcModState& state, int row)
{
  const int param = kCcModParams[static_cast<size_t>(row)].param;
  const double depth = state.modDepth(row);
  return state.ccOwnMode(param) == 0 && state.modScale(row) == 0 && depth == 0.0 && !state.modBipolar(row);
}

/// Reads the piece's rows (those of parameters with a row) without applying them; the position
/// after the piece or -1.
int parseCcModTable(const IByteChunk& chunk, int pos, std::vector<ModRow>& rows)
{
  if (pos < 0)
    return pos;
  int32_t count = 0;
  pos = chunk.Get(&count, pos);
  // The count is checked against the bytes left by dividing rather than multiplying, so a huge
  // count cannot overflow: with 40 bytes left, at most 2 rows of 15 bytes fit.
  if (pos < 0 || count < 0 || count > (chunk.Size() - pos) / kCcModRowBytes)
    return -1;
  rows.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
  {
    int32_t id = 0;
    ModRow row;
    pos = chunk.Get(&id, pos);
    pos = chunk.Get(&row.mode, pos);
    pos = chunk.Get(&row.scale, pos);
    pos = chunk.Get(&row.depth, pos);
    pos = chunk.Get(&row.bipolar, pos);
    if (pos < 0)
      return -1;
    row.row = ccModRow(paramIndexFromId(static_cast<uint32_t>(id)));
    if (row.row < 0)
      continue; // a parameter without modulation, or none at all
    // One bad row refuses the whole piece, including rows before it that were good.
    if (row.mode > 1 || !isSoundDepth(row.row, row.depth))
      return -1;
    rows.push_back(row);
  }
  return pos;
}

} // namespace

void writeCcModTable(const CcModState& state, IByteChunk& chunk)
{
  int32_t count = 0;
  for (int row = 0; row < kNumCcModParams; ++row)
    count += rowIsDefault(state, row) ? 0 : 1;
  chunk.Put(&count);
  for (int row = 0; row < kNumCcModParams; ++row)
  {
    if (rowIsDefault(state, row))
      continue;
    const int param = kCcModParams[static_cast<size_t>(row)].param;
    const int32_t id = static_cast<int32_t>(kParamIds[static_cast<size_t>(param)]);
    // The own mode is saved, so modulation that a note tracker forces is not stored as the row's
    // mode.
    const uint8_t mode = static_cast<uint8_t>(state.ccOwnMode(param));
    const uint8_t scale = static_cast<uint8_t>(state.modScale(row));
    const double depth = state.modDepth(row);
    const uint8_t bipolar = state.modBipolar(row) ? 1 : 0;
    chunk.Put(&id);
    chunk.Put(&mode);
    chunk.Put(&scale);
    chunk.Put(&depth);
    chunk.Put(&bipolar);
  }
}

int checkCcModTable(const IByteChunk& chunk, int pos)
{
  // Parses into a vector that is thrown away, so the state is never touched.
  std::vector<ModRow> rows;
  return parseCcModTable(chunk, pos, rows);
}

int readCcModTable(CcModState& state, const IByteChunk& chunk, int pos)
{
  if (pos < 0)
    return pos;
  std::vector<ModRow> rows;
  pos = parseCcModTable(chunk, pos, rows);
  if (pos < 0)
    return -1;
  // The reset comes only after the whole piece has parsed, so a refused piece leaves every mode
  // and setting as it was.
  state.resetModTable();
  for (const ModRow& row : rows)
  {
    // Sets the mode in effect too, so a loaded mode takes effect at once.
    state.setCcMode(kCcModParams[static_cast<size_t>(row.row)].param, row.mode);
    state.setModScale(row.row, row.scale);
    state.setModDepth(row.row, row.depth);
    state.setModBipolar(row.row, row.bipolar != 0);
  }
  return pos;
}

void writeCcModEntries(const CcModState& state, YarvoFile& file)
{
  std::vector<std::string> lines;
  for (int row = 0; row < kNumCcModParams; ++row)
  {
    const int param = kCcModParams[static_cast<size_t>(row)].param;
    std::ostringstream line;
    // The classic locale keeps '.' as the decimal point and adds no digit grouping, so the file
    // reads back the same under any user locale; depth keeps 10 significant digits.
    line.imbue(std::locale::classic());
    line.precision(10);
    // Every row is written, defaults included; the own mode comes out as 0 or 1.
    line << kParamKeys[static_cast<size_t>(param)] << ' ' << (state.ccOwnMode(param) == 1 ? 1 : 0) << ' '
         << state.modScale(row) << ' ' << state.modDepth(row) << ' ' << (state.modBipolar(row) ? 1 : 0);
    lines.push_back(line.str());
  }
  file.setSection(kCcModSection, std::move(lines));
}

void readCcModEntries(CcModState& state, const YarvoFile& file)
{
  // Because of the reset, a parameter with no line in the section ends at mode 0 with default
  // settings.
  state.resetModTable();
  for (const std::string& text : file.section(kCcModSection))
  {
    std::istringstream line(text);
    line.imbue(std::locale::classic());
    std::string key;
    int modulate = 0;
    if (!(line >> key >> modulate))
      continue;
    const int param = paramIndexFromKey(key);
    const int row = ccModRow(param);
    if (row < 0)
      continue;
    // The mode is applied before the other three fields are read, so a line holding only a key and
    // the modulate field still sets the mode; any nonzero modulate value means 1.
    state.setCcMode(param, modulate != 0 ? 1 : 0);
    int scale = 0;
    double depth = 0.0;
    int bipolar = 0;
    // When any of the three fields fails to read, or the depth is refused, the row keeps the
    // defaults from the reset.
    if (!(line >> scale >> depth >> bipolar) || !isSoundDepth(row, depth))
      continue;
    state.setModScale(row, scale);
    state.setModDepth(row, depth);
    state.setModBipolar(row, bipolar != 0);
  }
}

} // namespace yarvo::midi_cc
