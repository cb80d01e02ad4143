// The break stage of a patch whose break settings hold still, as one table: 4096 cells over the
// range of the stage's saturated input, each holding the stage (both passes, blend, doubling,
// inversion and dry/wet) as a cubic in the input. The stereo ladder kernel reads it instead
// of evaluating the shapes. A cell in which the stage jumps is split at the jump (the jumps of
// the first pass are known from the shapes; those of the second pass lie where the first pass
// crosses one of them and are searched for while the cell is built) and holds a second cubic
// from there on. A cell the cubics cannot follow within kTolerance, and every input outside
// the range (the stage input is unbounded where the resonance adds a linear share), take the
// stage itself; a cell without a jump that no cubic follows is first cut into sixteen finer ones.
// The filter engine builds the table on the audio thread in bounded steps, into storage this
// object holds (nothing is allocated; the engine keeps the object on the heap, BreakTableStore),
// and reads it on the same thread.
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

  /// The stage over one cell at fraction f (0..1) of it: c0 + c1 f + c2 f^2 + c3 f^3, for inputs
  /// below the cell's split (splits()); from the split on, the cell's second piece. The split is
  /// +infinity in a cell without a jump and -infinity in one that takes the stage.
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
  const Cell* cells() const noexcept { return mCells.data(); }
  const double* splits() const noexcept { return mSplits.data(); }
  /// Per cell, the number of its block of finer cells, or kNone.
  const std::uint16_t* fineOf() const noexcept { return mFineOf.data(); }
  /// The finer cells, kFineCells per block, and the split of each: +infinity, or -infinity where
  /// the stage itself is taken.
  const Cell* fine() const noexcept { return mFine.data(); }
  const double* fineSplits() const noexcept { return mFineSplits.data(); }
  static constexpr std::uint16_t kNone = 0xFFFF;
  /// The stage in cell at fraction f, for an input at or beyond the cell's split, into out: the
  /// cell's second piece, or its finer cell; false where the table has neither (the stage is
  /// taken).
  bool readBeyondSplit(std::size_t cell, double f, double& out) const noexcept
  {
    const std::uint16_t piece = mPieceOf[cell];
    if (piece != kNone)
    {
      out = cubicAt(mPieces[piece], f);
      return true;
    }
    const std::uint16_t fine = mFineOf[cell];
    if (fine == kNone)
      return false;
    const double t = f * static_cast<double>(kFineCells);
    const auto j = std::min(static_cast<std::size_t>(t), kFineCells - 1);
    const Cell& c = mFine[fine * kFineCells + j];
    if (std::isnan(c.c0))
      return false;
    out = cubicAt(c, t - static_cast<double>(j));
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
  std::array<Cell, kCells> mCells{};
  std::array<double, kCells> mSplits{};
  std::array<std::uint16_t, kCells> mPieceOf{};
  std::array<Cell, kMaxPieces> mPieces{};
  std::array<std::uint16_t, kCells> mFineOf{};
  std::array<Cell, kMaxFine * kFineCells> mFine{}; // a finer cell the stage itself takes: c0 NaN
  std::array<double, kMaxFine * kFineCells> mFineSplits{};
};

/// A break table on the heap, copied with its holder: at about 2.7 MB it would crowd the stack of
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
