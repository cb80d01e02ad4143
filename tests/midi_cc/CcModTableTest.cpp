/*
 * Checks the binary and text forms of the per-parameter CC mode and modulation table. The binary
 * chunk is a 32-bit row count followed by fixed 15-byte rows. readCcModTable either takes a whole
 * chunk and returns the offset just past it, or refuses it with -1 and leaves the state as it was.
 * The text form writes one "name mode scale depth bipolar" line per row into the midi-cc-mod
 * section, and reading takes each line on its own, keeping what parses.
 */
#include "files/YarvoFile.h"
#include "framework/plugin/IByteChunk.h"
#include "midi_cc/CcModState.h"
#include "midi_cc/CcModTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{
constexpr int kDrive = par_main_drive;
// Row index of drive in the modulation table; the depth, scale and bipolar setters take a row,
// while setCcMode and ccMode take the parameter index.
const int kDriveRow = ccModRow(kDrive);

IByteChunk written(const CcModState& state)
{
  IByteChunk chunk;
  writeCcModTable(state, chunk);
  return chunk;
}

// Appends one row in the layout writeCcModTable produces: a 4-byte signed id, a mode byte, a scale
// byte, an 8-byte depth and a bipolar byte, 15 bytes in all, so tests can build valid and broken
// chunks by hand.
void putRow(IByteChunk& chunk, uint32_t id, uint8_t mode, uint8_t scale, double depth, uint8_t bipolar)
{
  const int32_t sid = static_cast<int32_t>(id);
  chunk.Put(&sid);
  chunk.Put(&mode);
  chunk.Put(&scale);
  chunk.Put(&depth);
  chunk.Put(&bipolar);
}

// Sets up cutoff (row 0) in modulate mode with depth 0.25, and gives drive's row scale 1, bipolar
// and a depth of -1/3, a value with no short decimal form, so only a bit-exact round trip
// reproduces it; glide gets modulate mode with its row left at defaults.
void setSample(CcModState& s)
{
  s.setCcMode(par_main_cutoff_hz, 1);
  s.setModDepth(0, 0.25);
  s.setModScale(kDriveRow, 1);
  s.setModBipolar(kDriveRow, true);
  s.setModDepth(kDriveRow, -1.0 / 3.0);
  s.setCcMode(par_preB_glide_ms, 1);
}
} // namespace

TEST(CcModChunk, TheDefaultStateIsACountOfZero)
{
  CcModState state;
  // An empty table is just the int32 count 0, 4 bytes.
  EXPECT_EQ(written(state).Size(), 4);
}

TEST(CcModChunk, ARowHoldsIdModeScaleDepthAndBipolar)
{
  CcModState state;
  // One changed row gives a count of 1 and a single row; the unchanged rows are not written.
  state.setCcMode(par_main_cutoff_hz, 1);
  state.setModDepth(0, 0.25);
  IByteChunk expected;
  const int32_t one = 1;
  expected.Put(&one);
  putRow(expected, kParamIds[par_main_cutoff_hz], 1, 0, 0.25, 0);
  EXPECT_EQ(written(state), expected);
  EXPECT_EQ(expected.Size(), 4 + 15);
}

TEST(CcModChunk, RoundTripIsBitExactAndResetsWhatTheChunkDoesNotHold)
{
  CcModState source;
  setSample(source);
  const IByteChunk chunk = written(source);
  CcModState read;
  // These values are not held by the chunk; reading must reset resonance's mode and depth to
  // defaults, which the byte-for-byte rewrite below checks.
  read.setCcMode(par_main_resonance, 1);
  read.setModDepth(ccModRow(par_main_resonance), 0.5);
  read.setModAmount(3, 0.75);
  // Read from offset 0, the return is the offset just past the table, here the whole chunk.
  EXPECT_EQ(readCcModTable(read, chunk, 0), chunk.Size());
  EXPECT_EQ(written(read), chunk);
  EXPECT_EQ(read.ccMode(par_main_resonance), 0);
  EXPECT_EQ(read.modAmount(3), 0.75); // amounts are not stored and stay
}

TEST(CcModChunk, RowsOfUnknownIdsOrUnmodulatedParametersAreSkipped)
{
  IByteChunk chunk;
  const int32_t three = 3;
  chunk.Put(&three);
  // An id not in kParamIds: the row is still consumed, since the read ends at the chunk's size,
  // but nothing is applied.
  putRow(chunk, 0xDEADBEEF, 1, 0, 0.5, 0);
  // pt_tilt has a parameter id but no modulation row, so even its mode is not applied.
  putRow(chunk, kParamIds[par_main_pt_tilt], 1, 0, 0.5, 0);
  putRow(chunk, kParamIds[kDrive], 1, 1, 0.5, 1);
  CcModState state;
  EXPECT_EQ(readCcModTable(state, chunk, 0), chunk.Size());
  EXPECT_EQ(state.ccMode(par_main_pt_tilt), 0);
  EXPECT_EQ(state.ccMode(kDrive), 1);
  EXPECT_EQ(state.modDepth(kDriveRow), 0.5);
  EXPECT_TRUE(state.modBipolar(kDriveRow));
}

TEST(CcModChunk, DamagedPiecesAreRefusedAndChangeNothing)
{
  CcModState source;
  setSample(source);
  const IByteChunk whole = written(source);
  std::vector<IByteChunk> damaged;
  // Every truncation from 0 bytes up to one byte short of the whole chunk; each promises more
  // bytes than it holds.
  for (int size = 0; size < whole.Size(); ++size)
  {
    damaged.push_back(whole);
    damaged.back().Resize(size);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int32_t one = 1, negative = -1, huge = 1 << 30;
  // Whole rows with one bad field: mode 2, a NaN depth, and a depth of 1.5 on drive's row, which
  // is refused here although the cutoff row takes 12 further down.
  for (auto [mode, depth] : {std::pair<uint8_t, double>{2, 0.5}, {1, nan}, {1, 1.5}})
  {
    IByteChunk bad;
    bad.Put(&one);
    putRow(bad, kParamIds[kDrive], mode, 0, depth, 0);
    damaged.push_back(bad);
  }
  // A negative count, and a count of 2^30 rows in a chunk that holds only the 4-byte count.
  for (int32_t count : {negative, huge})
  {
    IByteChunk bad;
    bad.Put(&count);
    damaged.push_back(bad);
  }
  for (const IByteChunk& chunk : damaged)
  {
    CcModState state;
    // Each read starts from the sample state, so an unchanged rewrite shows that a refused chunk
    // applied none of its rows, not even those before the fault.
    setSample(state);
    EXPECT_EQ(readCcModTable(state, chunk, 0), -1) << chunk.Size();
    EXPECT_EQ(written(state), whole) << chunk.Size();
  }
  CcModState state;
  setSample(state);
  // A negative start offset is refused the same way.
  EXPECT_EQ(readCcModTable(state, whole, -1), -1);
  EXPECT_EQ(written(state), whole);
}

TEST(CcModChunk, AFrequencyRowTakesDepthsInOctaves)
{
  CcModState state;
  state.setCcMode(par_main_cutoff_hz, 1);
  // Depth 12 on the cutoff row survives the round trip where 1.5 on drive's row is refused, so the
  // depth limit depends on whether the row is a frequency.
  state.setModDepth(0, 12.0);
  const IByteChunk chunk = written(state);
  CcModState read;
  EXPECT_EQ(readCcModTable(read, chunk, 0), chunk.Size());
  EXPECT_EQ(read.modDepth(0), 12.0);
}

TEST(CcModText, OneLinePerRowInRowOrder)
{
  CcModState state;
  YarvoFile file("Korvel", "1.3.0");
  // Every row is written, defaults included.
  writeCcModEntries(state, file);
  const auto& lines = file.section("midi-cc-mod");
  ASSERT_EQ(lines.size(), static_cast<size_t>(kNumCcModParams));
  EXPECT_EQ(lines[0], "par_main_cutoff_hz 0 0 0 0");
  EXPECT_EQ(lines[26], "par_preB_glide_ms 0 0 0 0");

  state.setCcMode(par_main_cutoff_hz, 1);
  state.setModDepth(0, 0.25);
  // Row 1 is resonance; its depth is written even though its mode stays 0, and 1/3 prints with ten
  // digits.
  state.setModDepth(1, 1.0 / 3.0);
  writeCcModEntries(state, file);
  EXPECT_EQ(file.section("midi-cc-mod")[0], "par_main_cutoff_hz 1 0 0.25 0");
  EXPECT_EQ(file.section("midi-cc-mod")[1], "par_main_resonance 0 0 0.3333333333 0");
  // Writing again replaced the section's lines rather than adding a second section.
  EXPECT_EQ(file.sections.size(), 1u);
}

TEST(CcModText, LinesAreReadOneByOne)
{
  YarvoFile file("Korvel", "1.3.0");
  file.setSection("midi-cc-mod",
                  {
                      "par_main_drive 1 word", // mode only
                      "par_no_such_key 1 1 0.5 1", // unknown key
                      "par_main_pt_tilt 1 1 0.5 1", // no modulation row
                      "par_main_resonance 1 1 nan 1", // bad depth: mode only
                      "par_main_detune 0 1 -0.5 1 more", // fields after the fifth ignored
                      "par_dry_wet 1 0 0.2 0",
                      "par_dry_wet 0 0 0.4 1", // the later line wins
                  });
  CcModState state;
  // Drive's depth starts at 0.9, so the line that fails after its mode shows the rest of the row
  // reset: drive ends with mode 1 and depth 0.
  state.setModDepth(kDriveRow, 0.9);
  readCcModEntries(state, file);
  EXPECT_EQ(state.ccMode(kDrive), 1);
  EXPECT_EQ(state.modDepth(kDriveRow), 0.0);
  EXPECT_EQ(state.ccMode(par_main_pt_tilt), 0);
  const int res = ccModRow(par_main_resonance);
  EXPECT_EQ(state.ccMode(par_main_resonance), 1);
  // A NaN depth is treated like an unreadable field: the mode is kept and the depth falls back to
  // 0.
  EXPECT_EQ(state.modDepth(res), 0.0);
  const int detune = ccModRow(par_main_detune);
  EXPECT_EQ(state.modScale(detune), 1);
  EXPECT_EQ(state.modDepth(detune), -0.5);
  EXPECT_TRUE(state.modBipolar(detune));
  const int dryWet = ccModRow(par_dry_wet);
  EXPECT_EQ(state.ccMode(par_dry_wet), 0);
  // The second dry_wet line replaced the whole row, mode included.
  EXPECT_EQ(state.modDepth(dryWet), 0.4);
  EXPECT_TRUE(state.modBipolar(dryWet));
}

TEST(CcModText, WrittenSectionReadsBackToTheSameSettings)
{
  CcModState source;
  setSample(source);
  YarvoFile file("Korvel", "1.3.0");
  writeCcModEntries(source, file);
  CcModState read;
  readCcModEntries(read, file);
  YarvoFile again("Korvel", "1.3.0");
  writeCcModEntries(read, again);
  // Writing, reading and writing again gives an equal file, so every field the text holds is read
  // back into the same state.
  EXPECT_EQ(again, file);
  EXPECT_EQ(read.ccMode(par_preB_glide_ms), 1);
  EXPECT_TRUE(read.modBipolar(kDriveRow));
}
