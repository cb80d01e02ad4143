// The break stage of a patch whose break settings hold still, as one table: 4096 cells over the
// range of the stage's saturated input, each holding the stage (both passes, blend, doubling,
// inversion and dry/wet) as a cubic in the input; the stereo ladder kernel reads it instead of
// evaluating the shapes. It reads a cell at w, sixteen times the fraction of the cell, so that a
// cell and its finer cells (below) take the same position: each stored cubic is in w. A cell in
// which the stage jumps is split at the jump (the jumps of the first pass are known from the
// shapes; those of the second pass lie where the first pass crosses one of them and are searched
// for while the cell is built) and holds a second cubic from there on. A cell the cubics cannot
// follow within kTolerance, and every input outside the range (the stage input is unbounded where
// the resonance adds a linear share), take the stage itself; a cell without a jump that no cubic
// follows is first cut into sixteen finer ones. The filter engine builds the table on the audio
// thread in bounded steps, into storage this object holds (nothing is allocated; the engine keeps
// the object on the heap, BreakTableStore), and reads it on the same thread.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

class LadderFilter;

/// What the break stage's output depends on besides its input: equal settings, equal stage.
struct BreakSettings
{
  int shapeA = 0;
  int shapeB = 0;
  double blend = 0.0;
  double variation = 0.0;
  double doubling = 0.0;
  double intensity = 0.0;
  double saturationType = 0.0;
  bool invert = false;

  bool operator==(const BreakSettings&) const = default;
};

class BreakTable
{
public:
  static constexpr std::size_t kCells = 4096;
  /// Cells split at a jump that the table can hold; further split cells take the stage.
  static constexpr std::size_t kMaxPieces = 1024;
  /// A cell without a jump that no cubic follows is cut into this many finer cells (where the
  /// stage swings fast, as the sine of a cube does far from 0).
  static constexpr std::size_t kFineCells = 16;
  static constexpr std::size_t kMaxFine = kCells;
  /// Largest difference from the stage at the points a cell is checked at (midway between the
  /// four points each cubic goes through); a cell that misses it takes the stage.
  static constexpr double kTolerance = 1.0 / 262144.0;

  /// The stage over one cell at w = 16 f, f (0..1) the fraction of the cell: c0 + c1 w + c2 w^2 +
  /// c3 w^3, for inputs below the cell's split (splits()); from the split on, the cell's second
  /// piece. A finer cell holds its cubic in the w of its cell too. The split is +infinity in a
  /// cell without a jump. Where the stage itself is taken, c0 is NaN (and the others 0), so the
  /// read gives NaN.
  struct alignas(32) Cell
  {
    double c0;
    double c1;
    double c2;
    double c3;
  };

  /// True for settings whose stage costs more than a table read: the break on and a shape built
  /// on sines or the saturation curve in use (the square root, the quantiser and the glitch alone
  /// are cheaper as they stand).
  static bool worthTabulating(const BreakSettings& s) noexcept;

  /// True when the table is complete for settings s.
  bool holds(const BreakSettings& s) const noexcept { return mComplete && mSettings == s; }
  /// True while a build for settings s is under way.
  bool buildingFor(const BreakSettings& s) const noexcept { return mStarted && !mComplete && mSettings == s; }
  /// Starts a build for ladder's break settings; the table holds nothing until it completes.
  void start(const LadderFilter& ladder) noexcept;
  /// Continues the build started for ladder's settings with about `work` evaluations of the stage
  /// in pairs (a cell is finished once begun, so a step may take a cell's worth more); true when
  /// the table is complete. Without a build under way for those settings, does nothing.
  bool advance(const LadderFilter& ladder, std::size_t work) noexcept;

  double low() const noexcept { return mLow; }
  double cellsPerUnit() const noexcept { return mCellsPerUnit; }
  /// The kernel's position of input x: x positionScale() + positionOffset() = 16 (cell + 1) + w,
  /// so that the positions inside the table lie in [16, 16 (kCells + 1)) (at least 1, as the
  /// shifted floor of Saturation.h asks).
  double positionScale() const noexcept { return mPositionScale; }
  double positionOffset() const noexcept { return mPositionOffset; }
  /// The cubics: the cells (kCells) and after them the finer cells (kFineCells per block).
  const Cell* records() const noexcept { return mRecords.data(); }
  /// Per cell, the input from which its second piece holds (+infinity where it has none).
  const double* splits() const noexcept { return mSplits.data(); }
  /// Each cell has a place word: the byte offset in records() of the cell's own record, or of the
  /// first of its finer cells, shifted up by kPlaceShift, over kFinerMask in the low bits where
  /// the cell has finer cells. The record read at floored position n (16 (cell + 1) + floor(w)) is
  /// then at offset (place >> kPlaceShift) + (((n % 16) * 32) & place): one load, one mask and one
  /// sum, without a branch (recordOffset).
  static constexpr unsigned kPlaceShift = 9;
  static constexpr std::uint32_t kFinerMask = (kFineCells - 1) * sizeof(Cell);
  /// The byte offset in records() of the record read in cell i at floored position n.
  std::size_t recordOffset(std::size_t i, std::size_t n) const noexcept
  {
    const std::uint32_t place = mPlaces[i];
    return (place >> kPlaceShift) + (((n % kFineCells) * sizeof(Cell)) & place);
  }
  static constexpr std::uint16_t kNone = 0xFFFF;
  /// The record of finer cell j of block b.
  static constexpr std::size_t fineRecord(std::size_t b, std::size_t j) noexcept { return kCells + b * kFineCells + j; }
  /// The stage in cell at w, for an input at or beyond the cell's split or on a record that takes
  /// the stage, into out: the cell's second piece; false where it has none (the stage is taken).
  bool readBeyondSplit(std::size_t cell, double w, double& out) const noexcept
  {
    const std::uint16_t piece = mPieceOf[cell];
    if (piece == kNone)
      return false;
    out = cubicAt(mPieces[piece], w);
    return true;
  }
  /// The table's value at x as the kernel reads it, or NaN where the stage itself is taken.
  double at(double x) const noexcept;

private:
  class Probe;

  static double cubicAt(const Cell& c, double f) noexcept { return (c.c1 * f + c.c0) + f * f * (c.c3 * f + c.c2); }
  // Builds cell mNext, evaluating the stage through probe.
  void buildCell(Probe& probe) noexcept;
  // Cuts cell i (from x0, its stage there s0) into finer cells; false when there is no room.
  bool buildFine(Probe& probe, std::size_t i, double x0, double s0) noexcept;

  BreakSettings mSettings{};
  bool mStarted = false;
  bool mComplete = false;
  double mLow = 0.0;
  double mCellsPerUnit = 0.0;
  std::size_t mNext = 0;
  // The stage and the first pass at the start of cell mNext (the end of the cell before).
  double mStartStage = 0.0;
  double mStartFirst = 0.0;
  std::size_t mPieceCount = 0;
  std::size_t mFineCount = 0;
  double mPositionScale = 0.0;
  double mPositionOffset = 0.0;
  static constexpr std::size_t kRecords = kCells + kMaxFine * kFineCells;
  std::array<Cell, kRecords> mRecords{};
  std::array<double, kCells> mSplits{};
  std::array<std::uint16_t, kCells> mPieceOf{};
  std::array<Cell, kMaxPieces> mPieces{};
  std::array<std::uint32_t, kCells> mPlaces{};
};

/// A break table on the heap, copied with its holder: at about 2.3 MB it would crowd the stack of
/// an engine (or plug-in) held by value. Made where its holder is (the UI thread); copies allocate,
/// so they are made off the audio thread, while assigning one to another copies in place.
class BreakTableStore
{
public:
  BreakTableStore()
    : mTable(std::make_unique<BreakTable>())
  {}
  BreakTableStore(const BreakTableStore& other)
    : mTable(std::make_unique<BreakTable>(*other.mTable))
  {}
  BreakTableStore& operator=(const BreakTableStore& other) noexcept
  {
    *mTable = *other.mTable;
    return *this;
  }

  BreakTable& operator*() const noexcept { return *mTable; }
  BreakTable* operator->() const noexcept { return mTable.get(); }

private:
  std::unique_ptr<BreakTable> mTable;
};
