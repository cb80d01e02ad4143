/*
 * Exercises reading of the extras piece inside a whole Korvel plug-in: pieces with more or fewer
 * than twelve values, stored values out of range, the morph locks and the selection, caps on user
 * tab columns and their slots, mapping of stored ids, damaged counts, and a writer whose output
 * must read back whole. Each fixture test starts from the columns in before, so a column list that
 * is refused or not taken leaves them visibly unchanged. The last test checks two helpers that
 * turn a stored double into an index.
 */
#include "tests/common/RecordEdits.h"
#include "tests/core/StateChunkBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace yarvo;
using namespace yarvo::test;
using yarvo::StateExtras;

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();

class StateExtrasRead : public testing::Test
{
protected:
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  const std::vector<ui::UserTabSlot> before = {{par_main_drive}, {10002}};

  void SetUp() override { yarvo::test::setUserTabColumns(plugin->editor(), before); }

  /// Reads piece followed by a 4-byte sentinel; returns the position reached.
  int read(const IByteChunk& piece)
  {
    IByteChunk chunk = piece;
    // The sentinel follows the piece, so a reader that ran past the piece's end would return more
    // than piece.Size(); the tests expect exactly that size.
    const int32_t sentinel = 0x5A5A5A5A;
    chunk.Put(&sentinel);
    return plugin->stateExtras().readStateExtras(chunk, 0);
  }
  static std::vector<double> extrasWith(int index, double value)
  {
    std::vector<double> values = defaultExtras();
    values[static_cast<size_t>(index)] = value;
    return values;
  }
};

} // namespace

TEST_F(StateExtrasRead, FewerOrMoreValuesThanTwelve)
{
  std::vector<double> ten = defaultExtras();
  ten.resize(10);
  // Index 1 is the tab. With index 11 absent, the field contrast stays at 0, and the columns after
  // the ten values are still read.
  ten[1] = 1.0;
  const IByteChunk tenPiece = extrasPiece(ten, {{{1, 10001}}});
  EXPECT_EQ(read(tenPiece), tenPiece.Size());
  EXPECT_EQ(plugin->editor().state().currentTab, 1);
  EXPECT_EQ(plugin->morph()->fieldContrast(), 0.0f);
  EXPECT_EQ(plugin->editor().state().userTabSlots, (std::vector<ui::UserTabSlot>{{10001}}));

  std::vector<double> fourteen = extrasWith(11, 0.5);
  // The two values past the twelve known ones are stepped over, and the column after them is still
  // read: the stored gain id maps back to par_main_gain.
  fourteen.push_back(99.0);
  fourteen.push_back(98.0);
  const IByteChunk fourteenPiece = extrasPiece(fourteen, {{{0, static_cast<int32_t>(kParamIds[par_main_gain])}}});
  EXPECT_EQ(read(fourteenPiece), fourteenPiece.Size());
  EXPECT_EQ(plugin->morph()->fieldContrast(), 0.5f);
  EXPECT_EQ(plugin->editor().state().userTabSlots, (std::vector<ui::UserTabSlot>{{par_main_gain}}));
}

TEST_F(StateExtrasRead, StoredEditorValuesAreCheckedBeforeUse)
{
  struct Case
  {
    int index;
    double stored;
    double expected;
  };
  const auto scale = [this] { return static_cast<double>(plugin->editor().state().uiScale); };
  const auto tab = [this] { return static_cast<double>(plugin->editor().state().currentTab); };
  const auto brightness = [this] { return static_cast<double>(plugin->morph()->look().lineBrightness); };
  const auto iso = [this] { return static_cast<double>(plugin->morph()->look().isoLevels); };
  const auto grid = [this] { return static_cast<double>(plugin->morph()->look().gridStep); };
  // Each case stores one value and reads it back through its getter. A rejected scale or tab takes
  // a default rather than the nearest bound: scale 25 gives 1 while 20 is kept, and tab 5 gives 0
  // while 2.9 gives 2. Brightness, iso levels and grid step are held to their ranges instead: iso
  // 99 gives 14, 0 gives 1 and 2.5 gives 3. NaN gives their defaults 0.42, 6 and 1/11.
  const std::vector<std::pair<std::function<double()>, std::vector<Case>>> table = {
      {scale,
       {{0, kNaN, 1.0},
        {0, 0.0, 1.0},
        {0, -2.0, 1.0},
        {0, 25.0, 1.0},
        {0, kInf, 1.0},
        {0, 20.0, 20.0},
        {0, 1.25, 1.25}}},
      {tab,
       {{1, 5.0, 0.0}, {1, 16.0, 0.0}, {1, -1.0, 0.0}, {1, kNaN, 0.0}, {1, 1e300, 0.0}, {1, 2.9, 2.0}, {1, 1.0, 1.0}}},
      {brightness, {{3, kNaN, static_cast<double>(0.42f)}, {3, -1.0, 0.0}, {3, 0.5, 0.5}}},
      {iso, {{4, 99.0, 14.0}, {4, 0.0, 1.0}, {4, kNaN, 6.0}, {4, -kInf, 1.0}, {4, 2.5, 3.0}}},
      {grid, {{5, 0.9, 0.5}, {5, kNaN, static_cast<double>(1.0f / 11.0f)}, {5, 0.0, static_cast<double>(0.02f)}}},
  };
  for (const auto& [get, cases] : table)
    for (const Case& c : cases)
    {
      const IByteChunk piece = extrasPiece(extrasWith(c.index, c.stored));
      EXPECT_EQ(read(piece), piece.Size());
      EXPECT_EQ(get(), c.expected) << "value " << c.index << " stored " << c.stored;
    }
  // With no editor open, a read leaves the scale pending for the next opening and raises a sync
  // request.
  EXPECT_TRUE(plugin->editor().state().uiScalePending);
  EXPECT_TRUE(plugin->editor().state().syncRequest.load());
}

TEST_F(StateExtrasRead, LockingTheSoundAndPositionOutsideSettingsModeClearsTheSelection)
{
  // Bit 2 selects point 2. Index 6 is the position lock and index 7 is the sound lock. The
  // position lock alone keeps the selection, while both locks together clear it and the edit
  // point.
  plugin->morph()->setSelection(0b100);
  std::vector<double> values = extrasWith(6, 1.0);
  values[7] = 0.0;
  read(extrasPiece(values));
  EXPECT_EQ(plugin->morph()->state().selection, 0b100u);
  EXPECT_EQ(plugin->morph()->state().rig.editPoint, 2);
  values[7] = 1.0;
  read(extrasPiece(values));
  EXPECT_EQ(plugin->morph()->state().selection, 0u);
  EXPECT_EQ(plugin->morph()->state().rig.editPoint, -1);
}

TEST_F(StateExtrasRead, ColumnsBeyondTheCapsAreSteppedOverAndTheReadGoesOnAfterThem)
{
  const std::vector<StoredSlot> one = {{1, 10001}};
  // 65 columns: none is taken, the columns stay as they were.
  const IByteChunk tooMany = extrasPiece(defaultExtras(), std::vector<std::vector<StoredSlot>>(65, one));
  EXPECT_EQ(read(tooMany), tooMany.Size());
  EXPECT_EQ(plugin->editor().state().userTabSlots, before);

  // A column of 33 ids ends the list: the columns before it are kept.
  std::vector<std::vector<StoredSlot>> columns = {one, std::vector<StoredSlot>(33, {1, -1}), one};
  const IByteChunk tooTall = extrasPiece(defaultExtras(), columns);
  EXPECT_EQ(read(tooTall), tooTall.Size());
  // Only the column before the tall one survives; the third column is not taken, though it is well
  // formed.
  EXPECT_EQ(plugin->editor().state().userTabSlots, (std::vector<ui::UserTabSlot>{{10001}}));
}

TEST_F(StateExtrasRead, ColumnIdsAreMappedAndReservedCBecomesPtDepth)
{
  // Kind 0 carries a parameter id that is looked up in kParamIds. Kind 1 carries a value kept as
  // stored, except 17, which the expectation shows as par_main_pt_depth, the same slot the
  // variation id becomes.
  const IByteChunk piece = extrasPiece(defaultExtras(),
                                       {{{0, static_cast<int32_t>(kParamIds[par_main_pt_variation])},
                                         {0, 0x12345678}, // no such parameter: dropped
                                         {1, 17},
                                         {1, -4}},
                                        {}});
  EXPECT_EQ(read(piece), piece.Size());
  EXPECT_EQ(plugin->editor().state().userTabSlots,
            (std::vector<ui::UserTabSlot>{{par_main_pt_depth, par_main_pt_depth, -4}, {}}));
}

TEST_F(StateExtrasRead, DamagedCountsAreRefused)
{
  // These chunks are read without the sentinel. The last two give counts larger than the bytes
  // left, which must be refused rather than read past the end.
  const std::vector<IByteChunk> damaged = {
      Bytes().i32(-1).get(), // value count
      Bytes().i32(0).i32(-3).get(), // columns
      Bytes().i32(0).i32(1).i32(-1).get(), // slots
      Bytes().i32(0).i32(1).i32(1000).i32(1).i32(5).get(), // slots beyond the bytes
      Bytes().i32(0).i32(0x7FFFFFFF).get(), // columns beyond the bytes
  };
  for (size_t i = 0; i < damaged.size(); ++i)
  {
    EXPECT_EQ(plugin->stateExtras().readStateExtras(damaged[i], 0), -1) << i;
    EXPECT_EQ(plugin->editor().state().userTabSlots, before) << i;
  }
  // An older state that ends before its columns keeps them and reads on where it ended.
  const IByteChunk ended = Bytes().i32(1).f64(1.0).get();
  EXPECT_EQ(plugin->stateExtras().readStateExtras(ended, 0), ended.Size());
  EXPECT_EQ(plugin->editor().state().userTabSlots, before);
  EXPECT_EQ(plugin->stateExtras().readStateExtras(ended, -1), -1);
}

TEST_F(StateExtrasRead, TheWriterStaysWithinTheCapsSoItsStatesReadBackWhole)
{
  // Seventy columns of 40 slots are written as 64 columns of 32, the caps the reader enforces, so
  // the piece reads back to its end.
  yarvo::test::setUserTabColumns(plugin->editor(), std::vector<ui::UserTabSlot>(70, ui::UserTabSlot(40, 10001)));
  IByteChunk piece;
  ASSERT_TRUE(plugin->stateExtras().writeStateExtras(piece));
  Korvel reader(InstanceInfo{});
  EXPECT_EQ(reader.stateExtras().readStateExtras(piece, 0), piece.Size());
  EXPECT_EQ(reader.editor().state().userTabSlots, std::vector<ui::UserTabSlot>(64, ui::UserTabSlot(32, 10001)));
}

TEST(StateExtrasNumbers, FactoryIndexAndTabNameSomethingThatExists)
{
  // A stored double rounds to the nearest index, so 4.5 gives 5 and 72.4 gives 72. Anything
  // outside 0 to count minus 1, and every value when the count is 0, gives -1.
  EXPECT_EQ(yarvo::factoryIndexFromStored(4.0, 73), 4);
  EXPECT_EQ(yarvo::factoryIndexFromStored(4.5, 73), 5);
  EXPECT_EQ(yarvo::factoryIndexFromStored(72.4, 73), 72);
  for (double bad : {-1.0, 73.0, 1e300, -1e300, kNaN, kInf})
    EXPECT_EQ(yarvo::factoryIndexFromStored(bad, 73), -1) << bad;
  EXPECT_EQ(yarvo::factoryIndexFromStored(0.0, 0), -1);
  EXPECT_EQ(yarvo::tabFromStored(2.0), 2);
  // Tab 3 is out of range and falls back to 0, as tab 5 and tab 16 do above.
  EXPECT_EQ(yarvo::tabFromStored(3.0), 0);
}
