// The break stage of a patch whose break settings hold still, read from a table instead of evaluated shape by shape
// (the stereo ladder kernel reads it). An engine builds a table on its audio thread in bounded steps, into storage its
// instance reserved when activated or when it loaded a patch (only where its patch can read a table); engines whose
// break settings are equal read one table (BreakTableHold).
//
// Layout:
// - kCells cells over the range of the stage's saturated input, reaching further where the input has a linear share
//   (rules 5, 6). A cell holds the whole stage (both passes, blend, doubling, inversion, dry/wet) as a cubic in w,
//   kFineCells times the fraction of the cell.
// - A cubic is a Cell record: four floats, 16 bytes, added to the cell's base (bases(), the stage at its start,
//   double). A record whose c0 is NaN takes the stage itself.
// - records() holds the kCells cells' records, then the finer cells' (a block of 2 to kFineCells for each cell cut
//   finer), each in its own variable u.
// - A cell split at a jump reads a second cubic, a Piece (doubles), from split(cell) on; the finer cell a jump lies in
//   holds a Piece on each side of it (readPiece).
// - One place word per cell (places()), bit 31 down to 0:
//     [31..11 record offset in bytes][10 kPiecesFlag][9..4 kFinerMask][3..1 kFinerShift][0 kSplitFlag]
//   the offset is that of the cell's record or of its first finer cell; with c finer cells, the mask holds the bits of
//   p % kFineCells that tell them apart, times 16, and the shift log2(kFineCells / c).
//
// Read path at input x (the kernel, LadderLanes.h; at() in scalar code):
// 1. Position t = x positionScale() + positionOffset(), p its floor; outside [kFineCells, kFineCells (kCells + 1)) the
//    stage itself is taken.
// 2. The cell's place word (cell p / kFineCells - 1) and base; the record at recordOffset(place, p): one load, a mask,
//    a shift and a sum, no branch; its variable t - (p & positionMask(place)).
// 3. The record's cubic plus the base, unless the cell has kSplitFlag and x is at or beyond its split, or the value is
//    NaN: then readPiece where the cell has kPiecesFlag, else (or without a piece) the stage itself.
// 4. From kFarBytes of bytesRead() on, the kernel asks for the lines of the next sample a sample ahead.
//
// Rules. The shapes' facts they read (cost against a read, jumps) are kBreakShapeFacts (BreakShapes.h). A speed rule
// stays where leaving it out costs at least 3 % on some preset; the others keep the bound (-120 dB of the direct stage)
// or the quiet rule. "Measured": the whole driver on factory presets held still at 1x, 512-frame blocks (the speed
// benchmark's Held/P/x1, one instance, "alone"; Group/P/x1, eight), as the ratio to the reference run beside it,
// medians of 15 to 25 runs, on a machine with a 48 KB first-level and 1 MB second-level data cache.
// rule                           | constant         | buys       | measured: with the rule left out, + dearer
// -------------------------------+------------------+------------+-----------------------------------------------------
// 1 A table only where a shape   | worthTabulating, | speed      | a table for every setting: GUILLOTINE, EDGE, VYNIL,
// is dearer than a read (square  | BreakShapeCost   |            | RAINY +15 to 16 % alone, +8 to 17 % among eight;
// and cube: doubled, before the  |                  |            | ARK, ASHEN, BOX, PAPER, CARDBOARD os1x, SLUDGE +7 to
// inverted feedback's            |                  |            | 9 % alone; none of the 17 presets it adds a table to
// saturation, or the cube with a |                  |            | cheaper alone
// linear share, whose curve      |                  |            |
// reads then land in far caches) |                  |            |
// 2 A cell with one jump is      | kSplitFlag,      | speed      | ELECTROLYTE os4x +4 to 5 % alone in each of five
// split there, a cubic each side | firstPassJumps   |            | rounds on a quiet machine (+6 to 8 % among eight,
// (the second pass's jumps       |                  |            | raw medians); the other 14 presets with jumps 1 % or
// searched for only when         |                  |            | less
// doubled); more jumps: the      |                  |            |
// stage                          |                  |            |
// 3 A cell no cubic follows: the | kFineCells       | speed      | STEEL, ELECTROLYTE os4x, TRANSISTOR TEARS, ROSIN +45
// fewest power of two of finer   |                  |            | to 57 % alone and among eight; ZIPPER +35 to 41 %;
// cells that do; a finest cell   |                  |            | most of the other 21 presets with such cells +8 to
// none follows takes the stage   |                  |            | 30 %
// 4 The wider a cubic, the       | toleranceOver    | the bound  | a wide cubic held to the finest cell's bound moved
// closer: its miss per unit of   |                  |            | some patches' sound by -100 dB of their peak
// input stays a finest cell's    |                  |            |
// 5 With a linear share, the     | kLinearReach     | speed      | LAUNCH +6 % alone, +6 to 7 % among eight; SLAG,
// range reaches 0.75 of the      |                  |            | STEEL +5 % alone; TRIPOLAR +3.5 %
// saturated width beyond either  |                  |            |
// end                            |                  |            |
// 6 Where the cells beyond the   | kWideReach,      | speed      | with the rule: SLAG 4 % cheaper alone, 4 to 5 %
// saturated range are mostly     | kMostlyWhole     |            | among eight; STEEL, TRIPOLAR, CHEW within 1 %; ROSIN
// whole cubics, built again      |                  |            | 2 to 3 % dearer. LAUNCH, whose stage swings fast out
// reaching 3.5 widths            |                  |            | there, keeps the narrow reach by the rule
// 7 Cells at 0 take the stage,   | -                | the quiet  | - (a decaying loop settles as without the table)
// which is exact there           |                  | rule       |
// 8 A record that takes the      | kPiecesFlag      | speed      | five rounds on a quiet machine: LAUNCH +3.4 % alone,
// stage looks for a piece only   |                  |            | SPRING +3.1 % (two rounds of five 4 to 7 %, the
// in a cell that has one         |                  |            | others within 1.5 %), SERENDIPITY, ZIPPER,
//                                |                  |            | TRANSISTOR TEARS +1 to 1.5 %; among eight within the
//                                |                  |            | medians' scatter. At the threshold, kept
// 9 From 96 KB read on, the      | kFarBytes        | speed      | the nine tables of 170 to 730 KB: LAUNCH +11 %
// kernel asks for a sweep's      | (LadderLanes.h)  |            | alone, TRANSISTOR TEARS +9 %, ZIPPER, ELECTROLYTE
// lines a sample ahead           |                  |            | os4x +3 %, the others within 3.5 % either way; among
//                                |                  |            | eight none above +1 %, several less (medians scatter
//                                |                  |            | by 5 to 10 %)
// 10 A loop gain bound           | kSteepLoop       | the bound, | BEADS (bound 46): 1e-10 added to the stage moves it
// (FilterEngine::loopGainBound)  | (FilterEngine)   | at the     | by -103 dB of its peak, 1e-9 on its input by -86 dB,
// from 32 on reads no table: the |                  | cost of    | the table by -87 dB (ANGER MANAGEMENT, 90: -88, -86
// loop amplifies any difference  |                  | the stage  | dB); cubics 16 to 65536 times closer -98 to -120 dB,
// of the stage                   |                  | for the    | not steadily less. Below 32: CLAWS (19) -123 dB,
//                                |                  | steepest   | ANTCORE (16) -127 dB. A loop left ringing after its
//                                |                  | loops      | input stops, under random settings: up to -64 dB
// Measured and gone: a cell whose finest cut left three quarters of it to the stage took the stage whole (without it,
// five rounds on a quiet machine: ELECTROLYTE os4x +0.3 %, TRANSISTOR TEARS and ZIPPER -1 %).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/realtime/SharedSlots.h"

class LadderFilter;
namespace breakshape
{
enum BreakShape : int; // BreakShapes.h
}

/// What the break stage's output depends on besides its input: equal settings, equal stage.
struct BreakSettings
{
  breakshape::BreakShape shapeA{};
  breakshape::BreakShape shapeB{};
  double blend = 0.0;
  double variation = 0.0;
  double doubling = 0.0;
  double intensity = 0.0;
  double saturationType = 0.0;
  bool invert = false;
  /// The stage input carries a linear share of the feedback sum besides its saturated one (the
  /// resonance above 0.75), so it reaches beyond the saturation curve's end values.
  bool linearInput = false;

  bool operator==(const BreakSettings&) const = default;
};

class BreakTable
{
public:
  static constexpr std::size_t kCells = 1024;
  /// Pieces beside jumps that the table can hold: one for a cell split at its jump, two for a cell
  /// cut finer around it. Further such cells take the stage.
  static constexpr std::size_t kMaxPieces = 1024;
  /// A cell without a jump that no cubic follows is cut into at most this many finer cells (where
  /// the stage swings fast, as the sine of a cube does far from 0): the fewest power of two whose
  /// cubics all follow it, so that a signal sweeping the cell reads as few cache lines as the
  /// stage allows. Also the scale of a cell's variable w.
  static constexpr std::size_t kFineCells = 64;
  /// Room for the finer cells' records: the most every cell could take.
  static constexpr std::size_t kMaxFineRecords = kCells * kFineCells;
  /// Largest difference from the stage at the points a finest cell (one of kFineCells) is checked
  /// at (midway between the four points each cubic goes through); a finest cell that misses it
  /// takes the stage.
  static constexpr double kTolerance = 1.0 / 262144.0;
  /// The same for a cubic as wide as `finest` finest cells (a whole cell: kFineCells): the wider a
  /// cubic, the closer it must follow the stage, so that its miss per unit of input stays that of
  /// the finest cells (rule 4).
  static constexpr double toleranceOver(std::size_t finest) noexcept
  {
    return kTolerance / static_cast<double>(finest);
  }
  /// Where the stage input has a linear share, the range reaches this many times the saturated
  /// range's width beyond either end of it (rule 5 above). The cells are as much wider, and the
  /// tolerances as much closer (a cubic's miss per unit of input stays).
  static constexpr double kLinearReach = 0.75;
  /// Where the cubics of the cells beyond the saturated range follow the stage whole (at least
  /// the share kMostlyWhole of them on either side), the stage is smooth far out, and the table is
  /// built again reaching this many widths each way (rule 6 above).
  static constexpr double kWideReach = 3.5;
  static constexpr double kMostlyWhole = 0.75;
  /// An engine whose loop gain bound (FilterEngine::loopGainBound) reaches this reads no table,
  /// and takes the stage itself (rule 10 above).
  static constexpr double kSteepLoop = 32.0;

  /// The stage over one cell at w = kFineCells f, f (0..1) the fraction of the cell: b + c0 + c1
  /// w + c2 w^2 + c3 w^3, b the cell's base (bases()), for inputs below the cell's split; from
  /// the split on, the cell's second piece (a Piece). Finer cell j of n holds its cubic in its own
  /// variable u = w - j kFineCells / n, over the base of its cell. Where the stage itself is
  /// taken, c0 is NaN (and the others 0), so the read gives NaN. The coefficients are single
  /// precision: the base, the stage at the cell's start, carries the value, so c0 is no more than
  /// the stage's change within the cell and its rounding lies far below kTolerance (the value
  /// itself rounded to single precision would move the sound of some patches by -100 dB); each
  /// cubic is checked as stored.
  struct alignas(16) Cell
  {
    float c0;
    float c1;
    float c2;
    float c3;
  };
  /// A cubic beside a jump, its value whole, in the variable of the record it is read for: a
  /// cell's second piece in w (read only beyond the split), or one side of the jump in the finer
  /// cell the jump lies in, in u.
  struct Piece
  {
    double c0;
    double c1;
    double c2;
    double c3;
  };

  /// True for settings whose stage costs more than a table read (rule 1 above): the break on and
  /// a shape dearer than a read as the settings take it (kBreakShapeFacts).
  static bool worthTabulating(const BreakSettings& s) noexcept;
  /// True where break character (0..10) picks a shape that is worth a table for some of the other
  /// settings (one not Cheap): only then can a patch with that character read a table.
  static bool characterMayTabulate(double character) noexcept;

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

  const BreakSettings& settings() const noexcept { return mSettings; }
  /// The bytes of cubics, place words and bases that the kernel's reads can touch: what a signal
  /// sweeping the whole range brings into the caches.
  std::size_t bytesRead() const noexcept
  {
    return (kCells + mFineUsed) * sizeof(Cell) + kCells * (sizeof(std::uint32_t) + sizeof(double));
  }
  /// From this many bytesRead on (twice a 48 KB first-level cache), a sweep reads more lines than
  /// stay in a core's nearer caches while other instances run, and the kernel asks for the lines a
  /// sample ahead; a table read in fewer lines mostly finds them near (rule 9 above).
  static constexpr std::size_t kFarBytes = std::size_t{96} << 10;
  /// The steps the build took: a step builds a cell, over the narrow reach and, where the table
  /// was built again reaching further (kWideReach), over the wide one.
  std::size_t steps() const noexcept { return mSteps; }
  /// The evaluations of the stage (in pairs) that build step i took.
  std::size_t stepWork(std::size_t i) const noexcept { return mStepWork[i]; }

  double low() const noexcept { return mLow; }
  double cellsPerUnit() const noexcept { return mCellsPerUnit; }
  /// The kernel's position of input x: x positionScale() + positionOffset() = kFineCells (cell +
  /// 1) + w, so that the positions inside the table lie in [kFineCells, kFineCells (kCells + 1))
  /// (at least 1, as the shifted floor of Saturation.h asks).
  double positionScale() const noexcept { return mPositionScale; }
  double positionOffset() const noexcept { return mPositionOffset; }
  /// The cubics: the cells (kCells) and after them the finer cells (a block of 2 to kFineCells
  /// for each cell cut).
  const Cell* records() const noexcept { return mRecords.data(); }
  /// The input from which cell's second piece holds (+infinity where it has none); read only
  /// for a cell whose place word has kSplitFlag, or by readPiece.
  double split(std::size_t cell) const noexcept { return mSplits[cell]; }
  /// Per cell, the base its records' cubics are added to.
  const double* bases() const noexcept { return mBases.data(); }
  /// The place word's fields (the layout and read path at the top).
  static constexpr std::uint32_t kFinerMask = (kFineCells - 1) * sizeof(Cell);
  static constexpr unsigned kPlaceShift = std::bit_width(kFinerMask) + 1;
  static constexpr unsigned kFinerShiftBit = 1;
  static constexpr std::uint32_t kFinerShift = 7U << kFinerShiftBit;
  static constexpr std::uint32_t kSplitFlag = 1;
  static constexpr std::uint32_t kPiecesFlag = 1U << (kPlaceShift - 1);
  static_assert(kFinerShift < sizeof(Cell) && kSplitFlag < kFinerShift && kPiecesFlag > kFinerMask);
  /// The byte offset in records() of the record read at floored position n with place word place.
  static std::size_t recordOffset(std::uint32_t place, std::size_t n) noexcept
  {
    return (place >> kPlaceShift) +
        ((((n % kFineCells) * sizeof(Cell)) & place) >> ((place & kFinerShift) >> kFinerShiftBit));
  }
  /// The low bits of a floored position that its record's variable starts from: those below
  /// kFineCells in a cell, those below the finer cell's own in a finer cell.
  static std::uint64_t positionMask(std::uint32_t place) noexcept
  {
    return ~std::uint64_t{kFineCells - 1} | ((place & kFinerMask) / sizeof(Cell));
  }
  const std::uint32_t* places() const noexcept { return mPlaces.data(); }
  static constexpr std::uint16_t kNone = 0xFFFF;
  /// The stage at input x in cell, where the record read there does not give it (x at or beyond
  /// the cell's split, or a record that takes the stage), into out; v is the record's variable.
  /// Beyond a split, the cell's second piece; on the record of the finer cell a jump lies in, the
  /// piece on x's side of the jump. False where there is none (the stage is taken).
  bool readPiece(std::size_t cell, double x, double v, double& out) const noexcept
  {
    if (!(x >= mPiecesFrom[cell] && x < mPiecesTo[cell]))
      return false;
    const std::uint16_t piece = x < mSplits[cell] ? mPieceBefore[cell] : mPieceOf[cell];
    if (piece == kNone)
      return false;
    out = cubicAt(mPieces[piece], v);
    return true;
  }
  /// The cubic of record r over base at v.
  static double cubicAt(const Cell& r, double base, double v) noexcept
  {
    const double c0 = r.c0, c1 = r.c1, c2 = r.c2, c3 = r.c3;
    return (c1 * v + (c0 + base)) + v * v * (c3 * v + c2);
  }
  static double cubicAt(const Piece& p, double v) noexcept { return (p.c1 * v + p.c0) + v * v * (p.c3 * v + p.c2); }
  /// The table's value at x as the kernel reads it, or NaN where the stage itself is taken.
  double at(double x) const noexcept;

private:
  class Probe;

  // The tolerance a cubic as wide as `finest` finest cells is held to in this table's cells
  // (toleranceOver, closer by mTightening).
  double toleranceOf(std::size_t finest) const noexcept { return mTightening * toleranceOver(finest); }
  // Sets the range (the saturated one, reaching `reach` of its width beyond either end where the
  // stage input has a linear share) and begins the cells.
  void beginCells(Probe& probe, double reach) noexcept;
  // Builds cell mNext, evaluating the stage through probe.
  void buildCell(Probe& probe) noexcept;
  // True when at least the share kMostlyWhole of the cells beyond the saturated range on either side
  // hold a whole cubic (no finer cells, no jump, the stage not taken).
  bool smoothBeyondSaturation() const noexcept;
  // A jump inside a cell: the last input before it and the first after it, and the stage at both.
  struct Edge
  {
    double left;
    double right;
    double stageLeft;
    double stageRight;
  };
  // Cuts cell i (from x0, its stage there s0; miss, its whole cubic's, or the worse of its sides'
  // where it has a jump) into the fewest finer cells whose cubics follow the stage (in the finest
  // cut, those no cubic follows take the stage); false when there is no room. With jump, the finer
  // cell it lies in takes a cubic on each side of it (readPiece).
  bool buildFine(Probe& probe, std::size_t i, double x0, double s0, double miss, const Edge* jump = nullptr) noexcept;

  BreakSettings mSettings{};
  bool mStarted = false;
  bool mComplete = false;
  double mLow = 0.0;
  double mCellsPerUnit = 0.0;
  // How far the range reaches beyond the saturated one, in its widths.
  double mReach = 0.0;
  // Build steps taken (each a cell of the narrow reach or of the wide one).
  std::size_t mSteps = 0;
  // The tolerances' factor: the saturated range's width over the table's (the cells of a range
  // widened for a linear share are as much wider, and a cubic's miss per unit of input stays).
  double mTightening = 1.0;
  std::size_t mNext = 0;
  // The stage and the first pass at the start of cell mNext (the end of the cell before).
  double mStartStage = 0.0;
  double mStartFirst = 0.0;
  std::size_t mPieceCount = 0;
  // Finer cells' records taken so far.
  std::size_t mFineUsed = 0;
  double mPositionScale = 0.0;
  double mPositionOffset = 0.0;
  static constexpr std::size_t kRecords = kCells + kMaxFineRecords;
  static_assert(kRecords * sizeof(Cell) <= (std::uint64_t{1} << (32 - kPlaceShift)), "offsets fit the place word");
  // The arrays are left as allocated (BreakTableHold makes tables for overwrite): a build writes
  // every entry a read can reach (beginCells the per-cell ones, buildCell each cell's split and
  // base, the counts their pieces and steps) before its table is read, and the pages of the finer
  // cells' room that no build writes are never touched. So a table reserved and never built, as
  // that of a holder that only pins others' tables or whose settings read none, takes no memory.
  std::array<Cell, kRecords> mRecords;
  std::array<double, kCells> mSplits;
  std::array<double, kCells> mBases;
  std::array<std::uint16_t, kCells> mPieceOf;
  // Of a cell cut finer around its jump: the piece before the jump, and the inputs of the finer
  // cell it lies in, outside which no piece is read ((-infinity, infinity) for the others).
  std::array<std::uint16_t, kCells> mPieceBefore;
  std::array<double, kCells> mPiecesFrom;
  std::array<double, kCells> mPiecesTo;
  std::array<Piece, kMaxPieces> mPieces;
  std::array<std::uint32_t, kCells> mPlaces;
  std::array<std::uint32_t, 2 * kCells> mStepWork;
};

/// The break table an engine reads, shared with every engine whose break settings are equal. A
/// holder that is to read tables first takes a reservation (reserve, or offer and takeOffer): it
/// adds a table to a pool of the process (SharedSlots), and takes one out when it gives the
/// reservation up or goes; a holder without one reads no table (its engine takes the stage itself)
/// and holds no table's memory. A table is made for overwrite: only what a build writes takes
/// memory, so a holder that only ever pins others' tables holds next to none of its own. Once its
/// settings hold still, a reserved holder looks for a complete table of them in the pool: with one,
/// it pins it and counts off, pass by pass, the evaluations its own build would have taken (the
/// table keeps each cell's), and reads it from the pass its own build would have completed in;
/// without one, it claims a table nobody reads, builds it in bounded steps on its own pass as
/// before, and publishes it, immutable, once complete (or, where an equal one was published
/// meanwhile, reads that one and hands its own back). Either way the table and the pass from which
/// it is read depend only on this engine's own passes. Made, copied and reserved where its engine is
/// set up, while no pass runs (the UI or the host's setup thread: these allocate), or offered while
/// passes run (a load); forPass and takeOffer run on the audio thread and never lock, wait or
/// allocate.
class BreakTableHold
{
public:
  BreakTableHold() noexcept;
  BreakTableHold(const BreakTableHold& other);
  BreakTableHold& operator=(const BreakTableHold&) = delete;
  ~BreakTableHold();

  /// The table of ladder's break settings for a pass that may take `work` evaluations of the
  /// stage towards it, or null. heldStill: the settings are those of the pass before; only then
  /// is a table begun or continued.
  const BreakTable* forPass(const LadderFilter& ladder, bool heldStill, std::size_t work) noexcept;
  /// True when the table for settings s is complete.
  bool holds(const BreakSettings& s) const noexcept { return mComplete && mSettings == s; }
  /// Takes a reservation (adds a table to the pool: allocates) or gives it up (the table read or
  /// built goes, and a table leaves the pool). Never while a pass runs.
  void reserve(bool reserved);
  /// True while the holder has a reservation: only then does forPass give a table.
  bool reserved() const noexcept { return mReserved; }
  /// A reservation made while passes run (a load on the main thread: allocates), for the pass
  /// thread to take with takeOffer. Only for a holder without one and with no offer pending (the
  /// caller keeps track); reserve takes a pending offer first.
  void offer();
  /// Takes a reservation offered, where there is one (the pass thread; never locks or allocates):
  /// true when it took one.
  bool takeOffer() noexcept;

private:
  // Lets go of the table held, then takes a complete one of ladder's settings from the pool, or
  // claims one to build.
  void begin(const LadderFilter& ladder) noexcept;
  // The table just built is complete: published, or handed back for an equal one published.
  void finishBuild() noexcept;
  // Holds slot, claimed for this holder, as its reservation.
  void adopt(SharedSlots<BreakTable>::Slot& slot) noexcept;

  SharedSlots<BreakTable>::Slot* mSlot = nullptr;
  bool mReserved = false;
  // The slot is claimed (a table to build), not pinned (a complete table to read).
  bool mClaimed = false;
  bool mStarted = false;
  bool mComplete = false;
  BreakSettings mSettings{};
  // Of a pinned table: the cells this engine's own build would have made so far.
  std::size_t mCounted = 0;
  // A reservation offered and not yet taken.
  std::atomic<SharedSlots<BreakTable>::Slot*> mOffered{nullptr};
};
