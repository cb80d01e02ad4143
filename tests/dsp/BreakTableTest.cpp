// The break stage's table: it follows the stage it stands for, jumps where the stage jumps (on
// both sides of each jump, the first pass's and those the doubling adds), leaves inputs outside
// its range to the stage, and the engine reads it only once the break settings hold still. Engines
// with equal settings read one table, each from the pass its own build would complete in.
#include "dsp/BreakTable.h"
#include "dsp/FilterEngine.h"
#include "dsp/LadderFilter.h"
#include "dsp/Saturation.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

struct StageCase
{
  const char* name;
  double saturation;
  double intensity;
  double character; // 0..10
  double variation;
  double doubling;
  bool invert;
  // Below 0.75 the stage input is the saturated one alone: the table spans the curve's range.
  double resonance = 0.5;
};

// Shapes with jumps (ripple 5, quantiser 1, glitch 10) blended with tabulated ones, doubled and
// inverted, on curves with narrow and wide input ranges; and smooth shapes that must be tabulated
// all through.
const StageCase kCases[] = {
    {"ripple and sine cube, doubled, inverted", 1.720025, 0.90863, 5.546875, 0.945929, 1.0, true},
    {"cube and ripple, doubled", 0.0, 1.0, 4.5, 0.3, 0.6, false},
    {"cube and ripple, doubled, asinh", 1.0, 0.8, 4.6, 0.5, 1.0, false},
    {"quantiser and square, doubled, inverted", 2.0, 1.0, 1.5, 0.3, 0.5, true},
    {"quantiser in eighths and square, inverted", 2.5, 0.3, 1.45, 0.0, 0.0, true},
    {"sine sum and glitch", 2.0, 0.15, 9.25, 0.9, 0.0, false},
    {"sine sum and glitch, doubled", 0.5, 0.7, 9.5, 0.4, 0.8, false},
    {"harmonics and sine sum", 0.0, 0.3, 8.5, 0.5, 0.0, false},
    {"sine fold", 1.0, 1.0, 7.0, 1.0, 0.0, false},
    // Ringing: the stage input's linear share carries it beyond the curve's range, over which the
    // first of these stages stays smooth and the second swings ever faster.
    {"cube and ripple, ringing", 0.0, 0.707389, 4.253444, 0.5, 0.0, false, 1.0},
    {"ripple and sine cube, ringing", 2.0, 0.35, 5.25, 0.5, 0.0, false, 0.9},
};

std::unique_ptr<LadderFilter> ladderFor(const StageCase& c)
{
  auto ladder = std::make_unique<LadderFilter>();
  ladder->setResonance(c.resonance);
  ladder->setSaturationType(c.saturation);
  ladder->setBreakIntensity(c.intensity);
  ladder->setBreakCharacter(c.character);
  ladder->setBreakVariation(c.variation);
  ladder->setBreakDouble(c.doubling);
  ladder->setBreakInvert(c.invert);
  return ladder;
}

std::unique_ptr<BreakTable> builtTable(const LadderFilter& ladder)
{
  auto table = std::make_unique<BreakTable>();
  table->start(ladder);
  EXPECT_TRUE(table->advance(ladder, static_cast<std::size_t>(-1)));
  EXPECT_TRUE(table->holds(ladder.breakSettings()));
  return table;
}

// Far above the cubics' misfit (a few kTolerance) and far below the stage's jumps.
constexpr double kNear = 1e-4;

TEST(BreakTable, FollowsTheStageOnBothSidesOfEveryJump)
{
  for (const StageCase& c : kCases)
  {
    SCOPED_TRACE(c.name);
    const auto ladder = ladderFor(c);
    ASSERT_TRUE(BreakTable::worthTabulating(ladder->breakSettings()));
    const auto table = builtTable(*ladder);
    const double low = table->low();
    const double high = low + static_cast<double>(BreakTable::kCells) / table->cellsPerUnit();

    // Every input the table answers for, on a grid of some six points per finest cell; the jumps
    // of the stage are where neighbouring points of the grid differ by far more than the stage's
    // slope explains.
    const double step = (high - low) / (BreakTable::kCells * BreakTable::kFineCells * 6.3);
    double worst = 0.0;
    int jumps = 0;
    int jumpsTabulated = 0;
    double before = ladder->breakStageOf(low);
    for (double x = low + step; x < high; x += step)
    {
      const double stage = ladder->breakStageOf(x);
      const double read = table->at(x);
      if (!std::isnan(read))
        worst = std::max(worst, std::abs(read - stage));
      if (std::abs(stage - before) > 0.02)
      {
        ++jumps;
        // The jump lies in (x - step, x]: the table must give each side's value (or leave both
        // to the stage), never a value smoothed across it.
        const double left = table->at(x - step);
        if (!std::isnan(read) && !std::isnan(left))
          ++jumpsTabulated;
      }
      before = stage;
    }
    // Inputs that lie exactly on a jump or beside it: the quantiser's steps in eighths, and the
    // saturated input's end value 1, which the stage input takes whenever the curve is saturated.
    for (int k = -64; k <= 64; ++k)
    {
      const double x = k / 8.0;
      for (const double y : {std::nextafter(x, -1e9), x, std::nextafter(x, 1e9)})
      {
        const double read = table->at(y);
        if (!std::isnan(read))
          worst = std::max(worst, std::abs(read - ladder->breakStageOf(y)));
      }
    }
    EXPECT_LT(worst, kNear);
    if (jumps > 0)
    {
      EXPECT_GT(jumpsTabulated, 0) << jumps << " jumps";
    }
  }
}

TEST(BreakTable, SmoothStagesAreTabulatedWhereTheSignalLies)
{
  for (const StageCase& c : kCases)
  {
    SCOPED_TRACE(c.name);
    const auto ladder = ladderFor(c);
    const auto table = builtTable(*ladder);
    // Below half an input unit the stage is tabulated nearly everywhere, even beside jumps.
    int taken = 0;
    int total = 0;
    for (double x = -0.5; x < 0.5; x += 1e-4, ++total)
      taken += std::isnan(table->at(x)) ? 1 : 0;
    EXPECT_LT(taken, total / 10);
  }
}

TEST(BreakTable, EachCubicFollowsTheStageAsCloselyAsItsWidthAsks)
{
  // Smooth stages (no jumps): every read, between the points a cubic was checked at too, lies
  // within a small multiple of the tolerance of its record's width, so that the wide cubics of
  // the smooth stretches read the stage as closely per unit of input as the finest ones.
  int cut = 0;
  int whole = 0;
  for (const StageCase& c : {kCases[7], kCases[8]})
  {
    SCOPED_TRACE(c.name);
    const auto ladder = ladderFor(c);
    const auto table = builtTable(*ladder);
    for (std::size_t cell = 0; cell < BreakTable::kCells; ++cell)
    {
      const std::uint32_t place = table->places()[cell];
      // The finest cells one record of this cell spans.
      const std::size_t span = (~BreakTable::positionMask(place) & (BreakTable::kFineCells - 1)) + 1;
      (span == BreakTable::kFineCells ? whole : cut) += 1;
      const double bound = 4.0 * BreakTable::toleranceOver(span);
      double worst = 0.0;
      for (int k = 0; k < 640; ++k)
      {
        const double x = table->low() + (static_cast<double>(cell) + (k + 0.5) / 640.0) / table->cellsPerUnit();
        const double read = table->at(x);
        if (!std::isnan(read))
          worst = std::max(worst, std::abs(read - ladder->breakStageOf(x)));
      }
      ASSERT_LE(worst, bound) << "cell " << cell << ", records " << span << " finest cells wide";
    }
  }
  // Both kinds occur: wide cubics where the stage is smooth, finer cuts where it swings.
  EXPECT_GT(whole, 0);
  EXPECT_GT(cut, 0);
}

TEST(BreakTable, ACellWhoseStageSwingsFastBesideItsJumpIsCutFinerAroundIt)
{
  // The doubled ripple jumps wherever its first pass crosses the ripple's edge, in cells over
  // which the sine of the cube swings too fast for one cubic either side of the jump. Such a cell
  // is cut finer, and the finer cell the jump lies in reads a cubic on each side of it: over the
  // inputs where a signal through this stage mostly lies (on a grid of some six points per
  // finest cell), the table gives the stage nearly everywhere (a cell left to the stage took 4 %
  // of them), on both sides of every jump, and within the bound of the finest cells' cubics.
  const auto ladder = ladderFor(kCases[0]);
  const auto table = builtTable(*ladder);
  const double step = 1.0 / (table->cellsPerUnit() * BreakTable::kFineCells * 6.3);
  int taken = 0;
  int total = 0;
  int jumps = 0;
  int jumpsTabulated = 0;
  double worst = 0.0;
  double before = ladder->breakStageOf(-2.5);
  for (double x = -2.5 + step; x < 1.5; x += step, ++total)
  {
    const double stage = ladder->breakStageOf(x);
    const double read = table->at(x);
    if (std::abs(stage - before) > 0.02)
    {
      ++jumps;
      jumpsTabulated += std::isnan(read) || std::isnan(table->at(x - step)) ? 0 : 1;
    }
    before = stage;
    if (std::isnan(read))
      ++taken;
    else
      worst = std::max(worst, std::abs(read - stage));
  }
  EXPECT_LT(taken, total / 100);
  EXPECT_GT(jumps, 10);
  EXPECT_EQ(jumpsTabulated, jumps);
  EXPECT_LT(worst, 4.0 * BreakTable::kTolerance);
  // The stereo pass looks for a piece only in a cell whose place word says it has one: every
  // cell with a piece beside its jump says so, and no other.
  int withPieces = 0;
  for (std::size_t cell = 0; cell < BreakTable::kCells; ++cell)
  {
    const bool flagged = (table->places()[cell] & BreakTable::kPiecesFlag) != 0;
    EXPECT_EQ(flagged, std::isfinite(table->split(cell))) << "cell " << cell;
    withPieces += flagged ? 1 : 0;
  }
  EXPECT_GT(withPieces, 10);
}

TEST(BreakTable, InputsOutsideItsRangeTakeTheStage)
{
  // The saturated stage input spans the curve's end values; above resonance 0.75 its linear share
  // carries it further, and the range reaches kLinearReach of that width beyond either end, or
  // kWideReach where the stage is smooth out there.
  struct Row
  {
    const StageCase& stage;
    double resonance;
    double reach;
  };
  const Row rows[] = {
      {kCases[0], 0.6, 0.0}, {kCases[0], 0.76, BreakTable::kLinearReach}, {kCases[0], 1.0, BreakTable::kLinearReach},
      {kCases[9], 0.6, 0.0}, {kCases[9], 1.0, BreakTable::kWideReach},    {kCases[10], 0.9, BreakTable::kLinearReach}};
  for (const Row& r : rows)
  {
    SCOPED_TRACE(std::string(r.stage.name) + ", resonance " + std::to_string(r.resonance));
    const SaturationCurve curve(r.stage.saturation);
    const double lowEnd = curve.atPoint(0.0);
    const double highEnd = curve.atPoint(kSaturationLast);
    auto ladder = ladderFor(r.stage);
    ladder->setResonance(r.resonance);
    const auto table = builtTable(*ladder);
    const double high = table->low() + static_cast<double>(BreakTable::kCells) / table->cellsPerUnit();
    const double reach = r.reach * (highEnd - lowEnd);
    EXPECT_NEAR(table->low(), lowEnd - reach, 1e-4);
    EXPECT_NEAR(high, highEnd + reach, 1e-4);
    EXPECT_EQ(table->steps(), r.reach == BreakTable::kWideReach ? 2 * BreakTable::kCells : BreakTable::kCells);
    for (double x : {table->low() - 1e-9, high, high + 3.0, -80.0, std::nan("")})
      EXPECT_TRUE(std::isnan(table->at(x))) << x;
  }
}

TEST(BreakTable, OnlyTheCostlyShapesAreTabulated)
{
  struct Row
  {
    double intensity;
    double character;
    double doubling;
    bool invert;
    bool tabulated;
    // Above 0.75 the stage input has a linear share.
    double resonance = 0.5;
  };
  const Row rows[] = {{0.0, 6.0, 0.0, false, false},
                      {1.0, 0.0, 0.0, false, false},
                      {1.0, 1.0, 0.0, false, false},
                      {1.0, 10.0, 0.0, false, false},
                      {1.0, 0.5, 0.0, false, false},
                      {1.0, 9.5, 0.0, false, true},
                      {1.0, 9.0, 0.0, false, true},
                      {1.0, 3.0, 0.0, false, true},
                      {1.0, 5.0, 0.0, false, true},
                      // The saturated square and cube, alone or beside a cheap shape, as they stand; doubled,
                      // inverted or blended with a costly shape, and the cube fed a linear share, from the
                      // table.
                      {1.0, 2.0, 0.0, false, false},
                      {1.0, 4.0, 0.0, false, false},
                      {1.0, 1.5, 0.0, false, false},
                      {1.0, 2.0, 0.5, false, true},
                      {1.0, 4.0, 0.0, true, true},
                      {1.0, 1.5, 0.5, true, true},
                      {1.0, 2.5, 0.0, false, true},
                      {1.0, 4.25, 0.0, false, true},
                      {0.3, 4.0, 0.0, false, false, 0.75},
                      {0.3, 4.0, 0.0, false, true, 0.88},
                      {0.3, 2.0, 0.0, false, false, 0.9},
                      {0.0, 4.0, 1.0, true, false}};
  for (const Row& r : rows)
  {
    LadderFilter ladder;
    ladder.setResonance(r.resonance);
    ladder.setBreakIntensity(r.intensity);
    ladder.setBreakCharacter(r.character);
    ladder.setBreakDouble(r.doubling);
    ladder.setBreakInvert(r.invert);
    EXPECT_EQ(BreakTable::worthTabulating(ladder.breakSettings()), r.tabulated)
        << r.character << " doubled " << r.doubling << " inverted " << r.invert << " resonance " << r.resonance;
  }
}

// Runs spans of 16 stereo frames of a loud tone through engine; step changes the settings
// before each span.
template <class Step>
void runSpans(FilterEngine& engine, int spans, Step step)
{
  MultiChannelBuffer io(2, 16);
  for (int s = 0; s < spans; ++s)
  {
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < 16; ++i)
        io.channel(c)[i] = 0.8 * std::sin(0.05 * static_cast<double>(s * 16 + static_cast<int>(i)));
    step(s);
    engine.processBlock(io);
  }
}

TEST(BreakTable, TheEngineBuildsItOnceTheSettingsHoldStillAndDropsItWhenTheyMove)
{
  auto engine = std::make_unique<FilterEngine>();
  engine->reserveBreakTable(true);
  engine->setSampleRate(48000.0);
  engine->setMainCutoff(800.0, 10.0);
  engine->setMainResonance(0.6);
  engine->setSaturationType(1.72);
  engine->setBreakCharacter(5.55);
  engine->setBreakVariation(0.95);
  engine->setBreakDouble(1.0);
  engine->setBreakFeedbackInvert(true);

  // A glide of the intensity over a second: a new setting every span, never a table.
  bool everReady = false;
  runSpans(*engine, 3000, [&](int s) {
    engine->setBreakIntensity(0.2 + 0.7 * s / 3000.0);
    everReady = everReady || engine->breakTableReady();
  });
  EXPECT_FALSE(everReady);

  // Held still: built in steps over the following spans, not at once.
  runSpans(*engine, 4, [](int) {});
  EXPECT_FALSE(engine->breakTableReady());
  const auto spansUntilReady = [&] {
    int spans = 0;
    while (!engine->breakTableReady() && spans < 10000)
      runSpans(*engine, 1, [&](int) { ++spans; });
    return spans;
  };
  EXPECT_LT(spansUntilReady(), 10000); // 160 000 frames

  // A new setting is never read from the table of the old one, nor is a table of the saturated
  // range once the resonance gives the stage input a linear share.
  for (const auto change :
       {+[](FilterEngine& e) { e.setBreakVariation(0.5); }, +[](FilterEngine& e) { e.setMainResonance(0.9); }})
  {
    change(*engine);
    EXPECT_FALSE(engine->breakTableReady());
    runSpans(*engine, 1, [](int) {});
    EXPECT_FALSE(engine->breakTableReady());
    EXPECT_LT(spansUntilReady(), 10000);
  }
}

// An engine through the break stage of c at cutoff and resonance.
std::unique_ptr<FilterEngine> engineFor(const StageCase& c, double cutoff, double resonance)
{
  auto engine = std::make_unique<FilterEngine>();
  engine->reserveBreakTable(true);
  engine->setSampleRate(48000.0);
  engine->setMainCutoff(cutoff, 10.0);
  engine->setMainResonance(resonance);
  engine->setSaturationType(c.saturation);
  engine->setBreakIntensity(c.intensity);
  engine->setBreakCharacter(c.character);
  engine->setBreakVariation(c.variation);
  engine->setBreakDouble(c.doubling);
  engine->setBreakFeedbackInvert(c.invert);
  return engine;
}

// The same, its table built (the settings held still).
std::unique_ptr<FilterEngine> settledEngine(const StageCase& c, double cutoff, double resonance)
{
  auto engine = engineFor(c, cutoff, resonance);
  engine->settleBreakTable();
  EXPECT_TRUE(engine->breakTableReady());
  return engine;
}

// A doubled sum of sines (BEADS's stage) gains near 29 at low levels: at a resonance of 0.6 the
// loop gain bound reaches kSteepLoop, and the loop would amplify the cubics' misses past -120 dB
// of the sound, so the engine takes the stage itself; at 0.1 it reads the table of the same
// settings.
TEST(BreakTable, AnEngineWhoseLoopIsSteepTakesTheStage)
{
  const StageCase sum{"sine sum, doubled", 2.0, 0.8, 9.0, 0.7, 0.5, false};
  for (const double resonance : {0.6, 0.1})
  {
    SCOPED_TRACE(resonance);
    const auto engine = engineFor(sum, 3000.0, resonance);
    runSpans(*engine, 2000, [](int) {});
    const bool steep = !(engine->loopGainBound() < BreakTable::kSteepLoop);
    EXPECT_EQ(steep, resonance == 0.6);
    EXPECT_EQ(engine->breakTableReady(), !steep);
  }
}

// 600 spans of 16 stereo frames through engine, frame i of a span at time t (frames from the
// start) being input(span, i, t); both channels' outputs, span by span.
template <class Input>
std::vector<double> render(FilterEngine& engine, Input input)
{
  std::vector<double> out;
  MultiChannelBuffer io(2, 16);
  for (int span = 0; span < 600; ++span)
  {
    for (std::size_t i = 0; i < 16; ++i)
    {
      const auto frame = input(span, i, static_cast<double>(span * 16 + static_cast<int>(i)));
      io.channel(0)[i] = frame[0];
      io.channel(1)[i] = frame[1];
    }
    engine.processBlock(io);
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < 16; ++i)
        out.push_back(io.channel(c)[i]);
  }
  return out;
}

// A doubled sine of a cube cuts most cells finer, so the stereo pass asks for its table's lines a
// sample ahead. That changes no sample: not where the signal sweeps the table, nor where spikes
// carry the guess and the input far outside it (the guess is kept inside the table). Its loop is
// not steep (BreakTable::kSteepLoop): the engine reads the table.
TEST(BreakTable, AskingForALargeTablesLinesAheadChangesNoSample)
{
  const StageCase fold{"sine cube, doubled", 2.0, 0.75, 6.0, 0.5, 1.0, false};
  EXPECT_GE(builtTable(*ladderFor(fold))->bytesRead(), BreakTable::kFarBytes);
  struct PrefetchBack
  {
    ~PrefetchBack() { FilterEngine::allowTablePrefetch(true); }
  } back;
  std::vector<std::uint64_t> bits[2];
  for (const bool prefetch : {true, false})
  {
    FilterEngine::allowTablePrefetch(prefetch);
    const auto out = render(*settledEngine(fold, 2400.0, 0.9), [](int span, std::size_t i, double t) {
      const double spike = span % 50 == 7 && i == 3 ? (span % 100 == 7 ? 1e6 : -1e6) : 0.0;
      return std::array<double, 2>{0.9 * std::sin(0.013 * t) + spike, 0.7 * std::sin(0.021 * t) - 0.5 * spike};
    });
    for (const double v : out)
      bits[prefetch ? 0 : 1].push_back(std::bit_cast<std::uint64_t>(v));
  }
  EXPECT_EQ(bits[0], bits[1]);
}

// The stereo pass reads a cell cut finer around its jump as the table does, the pieces either
// side of the jump in their own finer cell's variable. Without resonance the stage input is the
// saturated input alone, so a loud tone sweeps it over the jumps of the doubled ripple, and the
// ladder renders each sample within -120 dB of the peak of the same ladder taking the stage
// itself (-130 dB as built; reading a piece at 1.01 times its variable gives -111 dB).
TEST(BreakTable, TheStereoPassReadsTheFinerCellsAroundAJump)
{
  struct TableBack
  {
    ~TableBack() { FilterEngine::allowBreakTable(true); }
  } back;
  std::vector<double> out[2];
  for (const bool table : {true, false})
  {
    FilterEngine::allowBreakTable(table);
    out[table ? 0 : 1] = render(*settledEngine(kCases[0], 800.0, 0.0), [](int, std::size_t, double t) {
      return std::array<double, 2>{4.0 * std::sin(0.013 * t), 4.0 * std::sin(0.021 * t)};
    });
  }
  double peak = 0.0;
  double worst = 0.0;
  for (std::size_t k = 0; k < out[0].size(); ++k)
  {
    peak = std::max(peak, std::abs(out[1][k]));
    worst = std::max(worst, std::abs(out[0][k] - out[1][k]));
  }
  EXPECT_LT(dsptest::toDb(worst / peak), -120.0);
}

// Holds of equal settings passing in turn, each pass's size from a fixed sequence: whether each
// reads the table, pass by pass, and which table.
TEST(BreakTable, EqualSettingsShareOneTableReadFromThePassTheOwnBuildWouldCompleteIn)
{
  for (const StageCase& c : {kCases[0], kCases[5], kCases[8], kCases[9]})
  {
    SCOPED_TRACE(c.name);
    const auto ladder = ladderFor(c);
    // The pass at which a hold first reads a table, running passes of the sequence from the
    // first; the table it reads then.
    struct Run
    {
      int readFrom = -1;
      const BreakTable* table = nullptr;
    };
    const auto passes = [&](std::vector<BreakTableHold*> holds) {
      std::vector<Run> runs(holds.size());
      std::uint64_t state = 99;
      for (int pass = 0; pass < 20000; ++pass)
      {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::size_t frames = 1 + (state >> 33) % 600;
        for (std::size_t h = 0; h < holds.size(); ++h)
        {
          const BreakTable* t = holds[h]->forPass(*ladder, pass > 0, frames * 2);
          if (t != nullptr && runs[h].readFrom < 0)
            runs[h] = {pass, t};
          EXPECT_TRUE(t == nullptr || t == runs[h].table) << "a hold keeps the table it read first";
        }
      }
      return runs;
    };
    // Two holds begun together both build; the one to complete second takes the other's table.
    const auto first = std::make_unique<BreakTableHold>();
    const auto second = std::make_unique<BreakTableHold>();
    first->reserve(true);
    second->reserve(true);
    const std::vector<Run> together = passes({first.get(), second.get()});
    ASSERT_GT(together[0].readFrom, 0);
    EXPECT_EQ(together[1].readFrom, together[0].readFrom);
    EXPECT_EQ(together[1].table, together[0].table);
    EXPECT_TRUE(first->holds(ladder->breakSettings()));
    // A hold begun later reads that table, from the same pass of its own.
    const auto later = std::make_unique<BreakTableHold>();
    later->reserve(true);
    const std::vector<Run> alone = passes({later.get()});
    EXPECT_EQ(alone[0].readFrom, together[0].readFrom);
    EXPECT_EQ(alone[0].table, together[0].table);
    // A copy of a hold reads what it reads.
    const BreakTableHold copy(*later);
    EXPECT_TRUE(copy.holds(ladder->breakSettings()));
    EXPECT_EQ(BreakTableHold(copy).forPass(*ladder, true, 0), together[0].table);
  }
}

} // namespace
