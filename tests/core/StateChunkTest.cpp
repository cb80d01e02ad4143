/*
 * Checks the plug-in's state chunk from the byte level up: the pieces a fresh instance writes at
 * fixed offsets, bit-exact round trips, reads from a start position, fill-ins and version rules
 * for older layouts, and the partial mapping and morph chunks. Damaged, truncated and
 * unknown-version states must be refused with nothing changed and no editor refresh. Hand-made
 * chunks come from StateParts and buildState, written chunks from save(), and at<T> reads one
 * value back at a byte position. Every test gets its own fresh Korvel in the fixture, so values
 * set in one test never reach another.
 */
#include "tests/common/RecordEdits.h"
#include "tests/core/StateChunkBuilder.h"

#include "framework/graphics/IGraphics.h"

#include "tests/common/FullState.h"
#include "tests/common/FuzzSeeds.h"
#include "framework/plugin/FxpProgram.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

using namespace yarvo;
using namespace yarvo::test;
namespace state = yarvo::state;

namespace
{

// With no CC bindings the chunk opens with the version int32 at 0, the bindings' uint64 count at 4
// and the modulation rows' int32 count at 12, so the parameter count starts at 16.
constexpr int kParamsAt = 16;
// The parameter piece is an 8-byte count followed by one 4-byte id and one 8-byte value per
// parameter; with 10 parameters the extras would start at 16 + 8 + 120 = 144.
constexpr int kExtrasAt = kParamsAt + 8 + kNumParams * 12;

// Reads a T at byte pos; if Get reports nothing there, a failed expectation is recorded and the
// zero-initialised value comes back, so the test goes on and reports every bad offset.
template <class T>
T at(const IByteChunk& chunk, int pos)
{
  T value{};
  EXPECT_GE(chunk.Get(&value, pos), 0) << "nothing at " << pos;
  return value;
}

// Compares the representations, so a NaN matches itself and -0.0 does not match 0.0, which ==
// would get the other way round.
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

/// The chunk with another version word.
IByteChunk withVersion(IByteChunk chunk, int32_t version)
{
  // The version word is the chunk's first four bytes, so only that word is overwritten and the
  // rest of the layout stays as written.
  std::memcpy(chunk.GetData(), &version, sizeof(version));
  return chunk;
}

/// An editor that only counts what the plug-in asks of it.
struct CountingEditor : IEditorView
{
  // Counted by the refusal test: a refused state must leave both counts at zero, and one accepted
  // state gives exactly one dirty call.
  int valuesPushed = 0;
  int dirtyCalls = 0;
  void SetControlValuesFromDelegate(int, double, bool) override { ++valuesPushed; }
  void SetAllControlsDirty() override { ++dirtyCalls; }
};

/// A value other than the default, inside the range and on the step.
double otherValue(const IParam& param)
{
  // Takes the value 37% of the way through the range, snapped by Constrain; when that lands on the
  // default (range 0..1, default 0.37) it falls back to 81% instead, giving 0.81.
  const double candidate = param.Constrain(param.GetMin() + 0.37 * param.GetRange());
  return candidate != param.GetDefault() ? candidate : param.Constrain(param.GetMin() + 0.81 * param.GetRange());
}

class StateChunk : public testing::Test
{
protected:
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});

  // Fails the test but still returns the chunk when SerializeState reports failure, so later
  // comparisons run on whatever was written.
  IByteChunk save(const Korvel& from) const
  {
    IByteChunk chunk;
    EXPECT_TRUE(from.SerializeState(chunk));
    return chunk;
  }
  double value(int param) const { return plugin->GetParam(param)->Value(); }
};

} // namespace

TEST_F(StateChunk, FreshInstanceWritesThePiecesAtTheirOffsets)
{
  yarvo::test::setUserTabColumns(plugin->editor(), {}); // the default layout's columns would shift the later offsets
  const IByteChunk chunk = save(*plugin);
  // 66304 is the newest version word the reader accepts; a later test refuses 66305.
  EXPECT_EQ(at<int32_t>(chunk, 0), 66304);
  EXPECT_EQ(at<uint64_t>(chunk, 4), 0u); // no CC bindings
  EXPECT_EQ(at<int32_t>(chunk, 12), 0); // no CC-modulation rows
  EXPECT_EQ(at<double>(chunk, kParamsAt), static_cast<double>(kNumParams));
  for (int i = 0; i < kNumParams; ++i)
  {
    // Pair i sits after the 8-byte count at 12 bytes per pair, id first and value at +4: pair 2
    // starts at 16 + 8 + 24 = 48.
    const int pos = kParamsAt + 8 + 12 * i;
    EXPECT_EQ(at<uint32_t>(chunk, pos), kParamIds[static_cast<size_t>(i)]) << i;
    EXPECT_TRUE(sameBits(at<double>(chunk, pos + 4), plugin->GetParam(i)->Value())) << i;
  }
  EXPECT_EQ(at<int32_t>(chunk, kExtrasAt), 12);
  const std::vector<double> extras = defaultExtras();
  for (int i = 0; i < 12; ++i)
    EXPECT_TRUE(sameBits(at<double>(chunk, kExtrasAt + 4 + 8 * i), extras[static_cast<size_t>(i)])) << i;
  // Skips the 4-byte extras count and the twelve 8-byte values (96 bytes) to reach the column
  // count, 0 here because the columns were cleared above.
  const int columnsAt = kExtrasAt + 4 + 96;
  EXPECT_EQ(at<int32_t>(chunk, columnsAt), 0);

  // The morph block starts with two int32s, the second a count of 17, followed by 17 eight-byte
  // values; the point count comes after them.
  const int morphAt = columnsAt + 4;
  EXPECT_EQ(at<int32_t>(chunk, morphAt), 2);
  EXPECT_EQ(at<int32_t>(chunk, morphAt + 4), 17);
  const int pointsAt = morphAt + 8 + 17 * 8;
  EXPECT_EQ(at<int32_t>(chunk, pointsAt), 17);
  constexpr int kPointBytes = 4 + 4 * 8 + 4 + kNumMorphParams * 12; // a point's id-value pairs: one per morph row
  EXPECT_EQ(at<int32_t>(chunk, pointsAt + 4), 4);
  // Within a point, +36 skips the leading int and the four doubles (4 + 32) to reach its row
  // count, and +40 is the first row's parameter id.
  EXPECT_EQ(at<int32_t>(chunk, pointsAt + 4 + 36), kNumMorphParams);
  EXPECT_EQ(at<uint32_t>(chunk, pointsAt + 4 + 40), kParamIds[static_cast<size_t>(kMorphParams[0].param)]);
  // Skips the point count and all 17 points to reach the count of identity records.
  const int identitiesAt = pointsAt + 4 + 17 * kPointBytes;
  EXPECT_EQ(at<int32_t>(chunk, identitiesAt), 17);
  // Each record: five ints and the name (the seeded points name their factory presets).
  int identityBytes = 0;
  for (int i = 0; i < yarvo::morph::kNumPoints; ++i)
    identityBytes += 20 + static_cast<int>(plugin->morph()->pointIdentity(i).name.size());
  const int tailAt = identitiesAt + 4 + identityBytes;
  // marker 1, then the empty identity {count 3, kind 0, index -1, modified 0, name length 0}
  const int32_t tail[] = {1, 3, 0, -1, 0, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(at<int32_t>(chunk, tailAt + 4 * i), tail[i]) << i;
  // The six tail int32s take 24 bytes, and nothing may follow them.
  EXPECT_EQ(chunk.Size(), tailAt + 24);
}

TEST_F(StateChunk, EveryValueRoundTripsBitExactAndSavingTwiceGivesTheSameBytes)
{
  // Every parameter is moved off its default, so a reader that drops or defaults a value fails the
  // bit comparison below.
  for (int i = 0; i < kNumParams; ++i)
    plugin->GetParam(i)->Set(otherValue(*plugin->GetParam(i)));
  // As a host's or the editor's changes would: a tracker switched on holds its cutoff's CC mode.
  for (int i = 0; i < kNumParams; ++i)
    plugin->OnParamChange(i, kPresetRecall, -1);
  // The four fields are read back below as uiScale 1.5, currentTab 1, userTabEditing and
  // stripCollapsed.
  plugin->editor().restoreView({1.5f, 1, true, true});
  yarvo::test::setUserTabColumns(plugin->editor(), {{par_main_cutoff_hz, -1, 10003}, {}, {par_main_pt_depth}});
  yarvo::test::changeRig(*plugin->morph(), [](yarvo::morph::MorphRig& rig) {
    rig.sigma = 0.7;
    rig.points[3].x = 0.125;
    rig.points[3].values[5] = 0.8;
  });
  plugin->morph()->setPointIdentity(2, {2, "/presets/a.fxp", -1, true});

  const IByteChunk first = save(*plugin);
  // Two saves of an unchanged instance must give the same bytes, so writing depends on nothing but
  // the state.
  EXPECT_TRUE(first == save(*plugin));

  Korvel restored(InstanceInfo{});
  // The returned position equals the size only when the reader consumed every byte of the chunk.
  ASSERT_EQ(restored.UnserializeState(first, 0), first.Size());
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_TRUE(sameBits(restored.GetParam(i)->Value(), value(i))) << i;
  EXPECT_EQ(restored.editor().state().uiScale, 1.5f);
  EXPECT_EQ(restored.editor().state().currentTab, 1);
  EXPECT_TRUE(restored.editor().state().userTabEditing);
  EXPECT_TRUE(restored.editor().state().stripCollapsed);
  EXPECT_EQ(restored.editor().state().userTabSlots, plugin->editor().state().userTabSlots);
  EXPECT_EQ(restored.morph()->pointIdentity(2), plugin->morph()->pointIdentity(2));
  EXPECT_EQ(restored.morph()->state().rig.points[3].values[5], 0.8);
  // Re-saving the restored instance must reproduce the first chunk byte for byte, so nothing is
  // lost or added on a round trip.
  EXPECT_TRUE(first == save(restored));
}

TEST_F(StateChunk, ReadsFromAStartPositionAndAReaderHandedANegativePositionReturnsIt)
{
  const IByteChunk state = save(*plugin);
  IByteChunk framed;
  // Eight bytes of a foreign header in front of the state: read from position 8, the reader must
  // return the framed chunk's full size.
  const int32_t header[2] = {0x70666674, 0x00010000};
  framed.Put(&header[0]);
  framed.Put(&header[1]);
  framed.PutChunk(&state);
  EXPECT_EQ(plugin->UnserializeState(framed, 8), framed.Size());
  // A negative start position comes back unchanged as the result, without any reading.
  EXPECT_EQ(plugin->UnserializeState(state, -1), -1);
  EXPECT_EQ(plugin->stateCodec().readParamValues(state, state.Size(), kNumParams),
            state.Size()); // nothing fits: defaults
}

TEST_F(StateChunk, OlderStatesGetTheirFillIns)
{
  StateParts parts;
  // The three parameters are left out of the stored pairs, so the reader must supply them; the
  // expectations below give the values it must arrive at.
  parts.pairs = defaultPairs(*plugin, {par_gain_on_dry, par_main_pt_depth, par_main_pt_tilt});
  parts.pairs.emplace_back(par_main_pass_type, 3.0); // BP
  parts.pairs.emplace_back(par_main_pt_variation, 0.7); // x = 3.5: depth 0.5, tilt 0.5
  parts.morph = freshMorphBlock(*plugin);
  const IByteChunk chunk = buildState(parts);
  ASSERT_EQ(plugin->UnserializeState(chunk, 0), chunk.Size());
  EXPECT_EQ(value(par_gain_on_dry), 1.0);
  EXPECT_EQ(value(par_main_pt_depth), 0.5);
  EXPECT_EQ(value(par_main_pt_tilt), 0.5);
}

TEST_F(StateChunk, CcBindingsCarryTheirChannelOnlyFromVersion768)
{
  // Builds a CC map of one entry with two bindings, each two int32s and two doubles, with an int32
  // channel per binding only when asked; version 767 is read without it, 768 and later with it,
  // and returning the size shows the reader consumed exactly that.
  const auto mapWith = [](bool channel) {
    Bytes b;
    b.u64(1).i32(7).u64(2);
    for (int i = 0; i < 2; ++i)
    {
      b.i32(11).i32(7).f64(0.0).f64(1.0);
      if (channel)
        b.i32(5);
    }
    return b.get();
  };
  for (const auto& [version, channel] : {std::pair{767, false}, std::pair{768, true}, std::pair{66304, true}})
  {
    StateParts parts;
    parts.version = version;
    parts.ccMap = mapWith(channel);
    parts.pairs = defaultPairs(*plugin);
    parts.morph = freshMorphBlock(*plugin);
    const IByteChunk chunk = buildState(parts);
    EXPECT_EQ(plugin->UnserializeState(chunk, 0), chunk.Size()) << version;
  }
}

TEST_F(StateChunk, ABadParameterCountFailsBeforeAnyParameterChanges)
{
  // Too large, negative, NaN, infinite and huge counts must all refuse the state.
  for (double count : {1025.0, -1.0, kNaN, std::numeric_limits<double>::infinity(), 1e300})
  {
    // Drive is set to 7 before each read and must still be the constrained 7 afterwards, so a
    // refusal cannot come after the default pairs have been applied.
    plugin->GetParam(par_main_drive)->Set(7.0);
    StateParts parts;
    parts.paramCount = count;
    parts.pairs = defaultPairs(*plugin);
    const IByteChunk chunk = buildState(parts);
    EXPECT_EQ(plugin->UnserializeState(chunk, 0), -1) << count;
    EXPECT_EQ(value(par_main_drive), plugin->GetParam(par_main_drive)->Constrain(7.0)) << count;
  }
}

TEST_F(StateChunk, StoredValuesAreConstrainedAndUnknownIdsSkipped)
{
  StateParts parts;
  parts.pairs = defaultPairs(*plugin, {par_main_drive, par_main_resonance, par_main_pass_type});
  parts.pairs.emplace_back(par_main_drive, kNaN);
  parts.pairs.emplace_back(par_main_resonance, 1e308);
  parts.pairs.emplace_back(par_main_pass_type, 2.5); // stepped: half away from zero
  parts.morph = freshMorphBlock(*plugin);
  Bytes pairs;
  // One more pair beyond the known parameters is appended, whose id the reader must skip while
  // still consuming its 12 bytes.
  pairs.chunk(paramPairs(parts.pairs)).u32(0xDEADBEEF).f64(3.0);
  // Built by hand because buildState writes only pairs from parameter indices and counts them
  // itself; the count here includes the extra pair.
  IByteChunk chunk = Bytes()
                         .i32(66304)
                         .u64(0)
                         .i32(0)
                         .f64(static_cast<double>(parts.pairs.size() + 1))
                         .chunk(pairs.get())
                         .chunk(parts.extras)
                         .chunk(parts.morph)
                         .chunk(parts.tail)
                         .get();
  ASSERT_EQ(plugin->UnserializeState(chunk, 0), chunk.Size());
  // A NaN falls back to the default, 1e308 clamps to the maximum, and the stepped 2.5 rounds up to
  // 3.
  EXPECT_EQ(value(par_main_drive), plugin->GetParam(par_main_drive)->GetDefault());
  EXPECT_EQ(value(par_main_resonance), plugin->GetParam(par_main_resonance)->GetMax());
  EXPECT_EQ(value(par_main_pass_type), 3.0);
}

TEST_F(StateChunk, IdentityMarkerAndRecordDecideWhereTheReadEnds)
{
  const IByteChunk fresh = save(*plugin);
  // The identity tail is the last 24 bytes of a fresh state, so cutting there leaves every earlier
  // piece whole.
  const int tailAt = fresh.Size() - 24;
  IByteChunk withoutTail = fresh;
  withoutTail.Resize(tailAt);
  // This version always writes the identity: without it the state was cut short. An older one
  // ended before it.
  EXPECT_EQ(plugin->UnserializeState(withoutTail, 0), -1);
  EXPECT_EQ(plugin->UnserializeState(withVersion(withoutTail, 66303), 0), tailAt);

  IByteChunk markerZero = withoutTail;
  const int32_t zero = 0;
  markerZero.Put(&zero);
  // With a zero marker the read is expected to report tailAt, not the position after the marker.
  EXPECT_EQ(plugin->UnserializeState(markerZero, 0), tailAt);

  // A whole record that is refused for what it holds leaves the preset unnamed.
  IByteChunk refused = withoutTail;
  refused.PutChunk(&Bytes().i32(1).i32(3).i32(3).i32(-1).i32(0).i32(0).get()); // kind 3
  // A refused record still lets the state load, and the read is expected to end just past the
  // marker, at tailAt + 4.
  EXPECT_EQ(plugin->UnserializeState(refused, 0), tailAt + 4);
}

TEST_F(StateChunk, EveryProperPrefixOfAWrittenStateIsRefusedAndChangesNothing)
{
  Korvel source(InstanceInfo{});
  const IByteChunk full = fullStateOf(source);
  const IByteChunk before = save(*plugin);
  std::vector<int> accepted, changed;
  IByteChunk prefix;
  // The prefix grows by one byte after each pass, so the body sees lengths 0 through full.Size() -
  // 1 and never the whole state.
  for (int size = 0; size < full.Size(); prefix.PutBytes(full.GetData() + size++, 1))
  {
    // A prefix counts as accepted if the read returns anything but -1 or reports that it applied
    // values.
    if (plugin->RestoreStateChunk(prefix, 0) != -1 || plugin->LastStateReadApplied())
      accepted.push_back(size);
    if (!(save(*plugin) == before))
      changed.push_back(size);
  }
  EXPECT_EQ(accepted, std::vector<int>{});
  EXPECT_EQ(changed, std::vector<int>{});
  ASSERT_EQ(plugin->RestoreStateChunk(full, 0), full.Size());
  // The whole chunk must still load afterwards and save back to the same bytes, so the refused
  // prefixes left no trace.
  EXPECT_TRUE(save(*plugin) == full);
}

TEST_F(StateChunk, VersionWordsNoVersionWroteAreRefused)
{
  const IByteChunk fresh = save(*plugin); // no CC bindings: the same bytes for every version
  // Drive at 7 makes the saved state differ from fresh, so a refused version that still applied
  // the fresh values would change the comparison.
  plugin->GetParam(par_main_drive)->Set(7.0);
  const IByteChunk before = save(*plugin);
  for (const int32_t version :
       {0, -1, 99999, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 66305})
  {
    EXPECT_EQ(plugin->RestoreStateChunk(withVersion(fresh, version), 0), -1) << version;
    EXPECT_TRUE(save(*plugin) == before) << version;
  }
  // These older words are read from the same bytes because with no CC bindings the layout does not
  // differ between versions.
  for (const int32_t version : {1, 767, 768, 66304})
    EXPECT_EQ(plugin->UnserializeState(withVersion(fresh, version), 0), fresh.Size()) << version;
}

TEST_F(StateChunk, OlderStatesThatEndBeforeALaterPieceLoadAndThisVersionsAreRefused)
{
  const IByteChunk morph = freshMorphBlock(*plugin);
  // The morph block without its point identities: fields, points, and nothing after them.
  constexpr int kPointBytes = 4 + 4 * 8 + 4 + kNumMorphParams * 12; // a point's id-value pairs: one per morph row
  IByteChunk morphWithoutIdentities = morph;
  // Keeps the two header ints, the 17 eight-byte values, the point count and the 17 points, and
  // drops the identities after them.
  morphWithoutIdentities.Resize(8 + 17 * 8 + 4 + 17 * kPointBytes);
  IByteChunk valuesOnly = extrasPiece(defaultExtras());
  // The extras piece without columns ends in a zero column count, so removing its last four bytes
  // leaves only the values.
  valuesOnly.Resize(valuesOnly.Size() - 4); // no column count

  struct Case
  {
    const char* endsBefore;
    IByteChunk extras;
    IByteChunk morph;
  };
  const std::vector<Case> cases = {
      {"the user-tab columns", valuesOnly, {}},
      {"the morph block", extrasPiece(defaultExtras()), {}},
      {"the point identities", extrasPiece(defaultExtras()), morphWithoutIdentities},
      {"the patch identity", extrasPiece(defaultExtras()), morph},
  };
  for (const Case& c : cases)
  {
    StateParts parts;
    parts.version = 66303;
    parts.pairs = defaultPairs(*plugin, {par_main_drive});
    parts.pairs.emplace_back(par_main_drive, 7.0);
    parts.extras = c.extras;
    parts.morph = c.morph;
    // No marker or identity, so each older state ends before the patch identity as well.
    parts.tail = IByteChunk();
    const IByteChunk older = buildState(parts);
    // Drive is reset before each read so the expectation below shows the older state was applied.
    plugin->GetParam(par_main_drive)->Set(0.0);
    EXPECT_EQ(plugin->UnserializeState(older, 0), older.Size()) << c.endsBefore;
    EXPECT_EQ(value(par_main_drive), plugin->GetParam(par_main_drive)->Constrain(7.0)) << c.endsBefore;

    const IByteChunk before = save(*plugin);
    // The same bytes under the current version word must be refused, since this version always
    // writes every later piece.
    EXPECT_EQ(plugin->RestoreStateChunk(withVersion(older, state::kStateVersion), 0), -1) << c.endsBefore;
    EXPECT_TRUE(save(*plugin) == before) << c.endsBefore;
  }
}

TEST_F(StateChunk, ARefusedStateChangesNothingAndRefreshesNothing)
{
  CountingEditor editor;
  plugin->SetEditorView(&editor);
  yarvo::midi_cc::CCBindings bindings;
  // A binding and a modulation depth that differ from what any of the refused states would carry,
  // so a partial read would show in the saved bytes or the binding lookup.
  bindings[5].push_back({par_main_drive, 5, 0.0, 1.0, 0});
  plugin->ccMediator().map().replace(std::move(bindings));
  plugin->ccState().setModDepth(0, 1.5);
  const IByteChunk before = save(*plugin);

  // Sound CC pieces (an empty map) in front of a part that refuses the whole state.
  StateParts badCount;
  badCount.paramCount = 1025.0;
  IByteChunk badMorph = save(*plugin);
  // Cutting 30 bytes removes the 24-byte tail and six more, so the read fails inside the morph
  // block.
  badMorph.Resize(badMorph.Size() - 30); // cut inside the morph block's identities
  for (const IByteChunk& refused : {buildState(badCount), badMorph, IByteChunk()})
  {
    EXPECT_EQ(plugin->RestoreStateChunk(refused, 0), -1);
    EXPECT_FALSE(plugin->LastStateReadApplied());
    EXPECT_TRUE(save(*plugin) == before);
    EXPECT_EQ(plugin->ccMediator().map().ccForParam(par_main_drive), 5);
  }
  EXPECT_EQ(editor.dirtyCalls, 0);

  EXPECT_EQ(plugin->RestoreStateChunk(before, 0), before.Size());
  // Only an accepted state refreshes the editor, and it does so once.
  EXPECT_EQ(editor.dirtyCalls, 1);
  // The counting editor lives on this stack frame and the fixture's plugin outlives it, so the
  // pointer is cleared before the body ends.
  plugin->SetEditorView(nullptr);
}

TEST_F(StateChunk, WithTheEditorOpenTheEditorValuesStay)
{
  Korvel source(InstanceInfo{});
  yarvo::test::changeView(source.editor(), [](yarvo::editor::StoredView& view) {
    view.uiScale = 2.0f;
    view.currentTab = 0;
  });
  yarvo::test::setUserTabColumns(source.editor(), {{par_main_drive}});
  source.morph()->setLook({source.morph()->look().lineBrightness, 3, source.morph()->look().gridStep});
  const IByteChunk chunk = save(source);

  CountingEditor editor;
  plugin->SetEditorView(&editor);
  const auto columnsBefore = plugin->editor().state().userTabSlots;
  ASSERT_EQ(plugin->UnserializeState(chunk, 0), chunk.Size());
  // With the editor open, the instance keeps its own scale, tab and columns instead of the
  // source's 2.0, 0 and drive column.
  EXPECT_EQ(plugin->editor().state().uiScale, 1.0f);
  EXPECT_EQ(plugin->editor().state().currentTab, 2);
  EXPECT_EQ(plugin->editor().state().userTabSlots, columnsBefore);
  // The morph look comes out as 6 here, not the source's 3.
  EXPECT_EQ(plugin->morph()->look().isoLevels, 6);
  plugin->SetEditorView(nullptr);
}

TEST_F(StateChunk, AnOpenEditorsScaleIsTheOneSaved)
{
  yarvo::test::changeView(plugin->editor(), [](yarvo::editor::StoredView& view) { view.uiScale = 1.25f; });
  {
    // While this editor is open it supplies the scale that is saved; once it closes at the end of
    // the block, the stored 1.25 is written again.
    IGraphics editor(*plugin, 940, 200, 60, 1.75f);
    editor.OpenEditor();
    const IByteChunk chunk = save(*plugin);
    // The first extras value, just after the extras count, holds the UI scale.
    EXPECT_EQ(at<double>(chunk, kExtrasAt + 4), 1.75);
  }
  EXPECT_EQ(at<double>(save(*plugin), kExtrasAt + 4), 1.25);
}

TEST_F(StateChunk, MappingPartIsTheTwoCcPieces)
{
  IByteChunk mapping;
  ASSERT_TRUE(plugin->stateCodec().writeMappingPart(mapping));
  const IByteChunk state = save(*plugin);
  // With no bindings the mapping part is the 8-byte map count and the 4-byte modulation count, the
  // same 12 bytes that follow the version word in a full state.
  ASSERT_EQ(mapping.Size(), 12);
  EXPECT_EQ(std::memcmp(mapping.GetData(), state.GetData() + 4, 12), 0);
}

TEST_F(StateChunk, MorphChunkTakesOversamplingConstrainedAndKeepsPointsWhileTheMorphIsOn)
{
  Korvel source(InstanceInfo{});
  source.SetParameterValueFromHost(par_morph_active, 0.0, -1);
  source.GetParam(par_morph_x)->Set(0.25);
  yarvo::test::changeRig(*source.morph(), [](yarvo::morph::MorphRig& rig) { rig.points[4].x = 0.125; });
  source.morph()->setLook({source.morph()->look().lineBrightness, 9, source.morph()->look().gridStep});
  IByteChunk chunk;
  ASSERT_TRUE(source.stateCodec().writeMorphChunk(chunk));

  // Morph off: oversampling, extras, points and the morph parameters are taken.
  IByteChunk patched = chunk;
  const double rawOversampling = 2.7;
  // The morph chunk's first eight bytes hold oversampling as a double; 2.7 is constrained to 3,
  // which the instance turns into a factor of 8.
  std::memcpy(patched.GetData(), &rawOversampling, 8);
  plugin->stateCodec().readMorphChunk(patched);
  EXPECT_EQ(value(par_oversampling), 3.0);
  EXPECT_EQ(plugin->oversamplingFactor(), 8.0);
  // Extreme, negative and NaN values must still leave one of the four factors.
  for (double stored : {1e300, -7.0, kNaN})
  {
    std::memcpy(patched.GetData(), &stored, 8);
    plugin->stateCodec().readMorphChunk(patched);
    const double factor = plugin->oversamplingFactor();
    EXPECT_TRUE(factor == 1.0 || factor == 2.0 || factor == 4.0 || factor == 8.0) << stored;
  }
  EXPECT_EQ(plugin->morph()->look().isoLevels, 9);
  EXPECT_EQ(plugin->morph()->state().rig.points[4].x, 0.125);
  EXPECT_EQ(value(par_morph_active), 0.0);
  EXPECT_EQ(value(par_morph_x), 0.25);

  // Morph on: the extras are taken, the points and the morph parameters are not.
  Korvel other(InstanceInfo{});
  const double on = 1.0;
  // The double at offset 8 is the morph switch; set on, the reader takes the look but keeps this
  // instance's points and morph parameters.
  std::memcpy(patched.GetData() + 8, &on, 8);
  other.stateCodec().readMorphChunk(patched);
  EXPECT_EQ(other.morph()->look().isoLevels, 9);
  EXPECT_NE(other.morph()->state().rig.points[4].x, 0.125);
  EXPECT_EQ(other.GetParam(par_morph_x)->Value(), other.GetParam(par_morph_x)->GetDefault());
}

// Valid states for the fuzzer's seed corpus (scripts/test runs it from this folder).
TEST_F(StateChunk, WritesSeedStatesForTheFuzzer)
{
  const std::filesystem::path folder = std::filesystem::path(KORVEL_BINARY_DIR) / "fuzz-corpus" / "state_chunk";
  std::filesystem::create_directories(folder);
  // Writes one seed file, truncating any earlier run's file of the same name.
  const auto keep = [&](const std::string& name, const IByteChunk& chunk) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(chunk.GetData()), chunk.Size());
    ASSERT_TRUE(out.good());
  };
  keep("fresh", save(*plugin));
  // The same state wrapped as an fxp program also seeds the preset fuzzer's corpus.
  const auto fxp = [&](const std::string& name) {
    yarvo::test::writeFuzzSeed("fxp_preset", name,
                               MakeFxpProgram(plugin->GetUniqueID(), plugin->GetPluginVersion(), name, save(*plugin)));
  };
  fxp("fresh");

  yarvo::test::setUserTabColumns(plugin->editor(), {{par_main_drive, -2, 10004}, {par_main_gain}});
  plugin->morph()->setPointIdentity(1, {1, "Lead/Bright", 7, false});
  for (int i = 0; i < kNumParams; ++i)
    plugin->GetParam(i)->Set(otherValue(*plugin->GetParam(i)));
  keep("edited", save(*plugin));
  fxp("edited");

  StateParts older;
  older.version = 700;
  // Version 700 is below 768, so the CC map's one binding is written without its channel.
  older.ccMap = Bytes().u64(1).i32(3).u64(1).i32(2).i32(3).f64(0.25).f64(0.75).get();
  older.pairs = defaultPairs(*plugin, {par_gain_on_dry, par_main_pt_depth});
  // An extras piece of only two values, with one column holding a control-id slot and a stable-id
  // slot for drive.
  older.extras = extrasPiece({1.0, 1.0}, {{{1, 17}, {0, static_cast<int32_t>(kParamIds[par_main_drive])}}});
  older.morph = freshMorphBlock(*plugin);
  keep("older", buildState(older));

  IByteChunk morphOnly;
  ASSERT_TRUE(plugin->stateCodec().writeMorphChunk(morphOnly));
  keep("morph-only", morphOnly);
}

TEST_F(StateChunk, AStateReadsToTheSameStateWhateverItReplaces)
{
  // A tracked cutoff's CC mode is forced to modulate by its note switch; the switches that count
  // are the read state's, not those of the state before it.
  const IByteChunk quiet = save(*plugin);
  Korvel tracking{InstanceInfo{}};
  for (const int sw : {par_main_midi_note_on, par_preA_midi_note_on, par_preB_midi_note_on})
    tracking.GetParam(sw)->Set(1.0);
  // Reading its own state with the note switches on forces the tracked cutoff's CC mode to 1.
  ASSERT_GE(tracking.UnserializeState(save(tracking), 0), 0);
  ASSERT_EQ(tracking.ccState().ccMode(par_main_cutoff_hz), 1);

  ASSERT_GE(tracking.UnserializeState(quiet, 0), 0);
  ASSERT_GE(plugin->UnserializeState(quiet, 0), 0);
  // After the default state is read the mode must be back to 0, and the instance must save exactly
  // what an instance that never tracked saves.
  EXPECT_EQ(tracking.ccState().ccMode(par_main_cutoff_hz), 0);
  EXPECT_TRUE(save(tracking) == save(*plugin));
}
