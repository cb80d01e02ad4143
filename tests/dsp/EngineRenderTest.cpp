// Guards the exact output of the filter engine while its processing is reworked for speed: a
// fixed input is rendered through the oversampler and the engine with many patches (every
// topology, main and pre-filter pass type, break shape, saturation blend, compensation mode,
// arrangement and oversampling factor), and each render's samples must match the recorded
// fingerprint bit for bit. The fingerprints hold the straightforward one-channel path (the scalar
// ticks); the stereo path takes shorter forms of the same arithmetic (reciprocals, its own sine,
// fused multiply-adds where the processor has them), a few units in the last
// place apart, so each stereo render must stay within
// -120 dB of the one-channel renders of its two channels. Set KORVEL_PRINT_RENDER_HASHES=1 to
// print the fingerprints of the current build (only after a deliberate change of the sound).
#include "SignalMeasure.h"
#include "dsp/FilterEngine.h"
#include "dsp/Oversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <complex>
#include <numbers>
#include <utility>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr double kHostRate = 48000.0;
constexpr std::size_t kFrames = 1536;
constexpr std::uint64_t kFactors[] = {1, 2, 4, 8};

// Deterministic without the maths library: a saw, a triangle an octave and a fifth up, noise from
// a linear congruential generator, a loud passage and a silent tail (so that states decay).
std::vector<double> makeInput(std::size_t channel)
{
  std::vector<double> v(kFrames);
  std::uint64_t seed = 0x9E3779B97F4A7C15ULL + channel;
  double saw = 0.0;
  double tri = 0.25;
  double triStep = 0.0125;
  for (std::size_t i = 0; i < kFrames; ++i)
  {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5;
    saw += 0.0091 + 0.0007 * static_cast<double>(channel);
    if (saw > 1.0)
      saw -= 2.0;
    tri += triStep;
    if (tri > 1.0 || tri < -1.0)
      triStep = -triStep;
    double x = 0.5 * saw + 0.3 * tri + 0.1 * noise;
    if (i >= 600 && i < 760)
      x *= 5.0;
    if (i >= 1200)
      x = 0.0;
    v[i] = x;
  }
  return v;
}

struct Patch
{
  int topology;
  int passType;
  double depth;
  double tilt;
  double cutoff;
  double detune;
  double resonance;
  double drive;
  double saturation;
  int compensation;
  double fbHighpass;
  double breakIntensity;
  double breakCharacter;
  double breakVariation;
  double breakDouble;
  bool breakInvert;
  int preTypeA;
  int preTypeB;
  double preCutoffA;
  double preCutoffB;
  double preResonance;
  double order;
  double bandMode;
  double negBandMix;
  double dampingRelease;
  double dampingThreshold;
  double dampingHold;
  std::uint64_t factor;
  bool modulate; // cutoff and resonance move every span
  int fault; // 0 none, 1 a NaN in the left input, 2 an overflowing burst in the right
  std::size_t span;
};

// Case i walks every combination of topology, main pass type and factor; the other settings
// cycle with strides that share no factor, so that their combinations vary from case to case.
Patch patchFor(int i)
{
  static constexpr double kSaturations[] = {0.0, 1.0, 2.0, 0.5, 1.75, 2.5, 3.0};
  static constexpr double kResonances[] = {0.0, 0.35, 0.7, 0.8, 0.95, 1.0};
  static constexpr double kOrders[] = {1.0, 0.0, 0.5};
  static constexpr double kBandModes[] = {1.0, -1.0, 0.0, 0.6, -0.4};
  static constexpr double kBreakIntensities[] = {0.3, 0.0, 1.0, 0.65};
  static constexpr std::size_t kSpans[] = {16, 16, 7, 300};
  Patch p{};
  p.topology = i % 2;
  p.passType = (i / 2) % kNumMainPassTypes;
  p.factor = kFactors[(i / 12) % 4];
  p.depth = (i % 5) / 4.0;
  p.tilt = (i % 7 == 3) ? 0.0 : ((i % 9) - 4) / 4.0;
  p.cutoff = 150.0 * (1 + (i * 7) % 19) + (i % 3 == 0 ? 20000.0 : 0.0);
  p.detune = (i % 4) * 9.0 - 12.0;
  p.resonance = kResonances[i % 6];
  p.drive = (i % 5) / 4.0;
  p.saturation = kSaturations[i % 7];
  p.compensation = i % 3;
  p.fbHighpass = (i % 4) / 3.0;
  p.breakIntensity = kBreakIntensities[i % 4];
  p.breakCharacter = (i % 11) + ((i / 11) % 3 == 1 ? 0.45 : ((i / 11) % 3 == 2 ? 0.05 : 0.0));
  p.breakVariation = (i % 6) / 5.0;
  p.breakDouble = (i % 3 == 1) ? 0.5 : 0.0;
  p.breakInvert = i % 5 == 2;
  p.preTypeA = i % 5;
  p.preTypeB = (i + 2) % 5;
  p.preCutoffA = 400.0 + 700.0 * (i % 13);
  p.preCutoffB = 40.0 + 90.0 * (i % 7);
  p.preResonance = (i % 4) / 4.0 + 0.1;
  p.order = kOrders[i % 3];
  p.bandMode = kBandModes[i % 5];
  p.negBandMix = (i % 4 == 1) ? 1.5 : 0.0;
  p.dampingRelease = (i % 2 == 0) ? 50.0 : 2000.0;
  p.dampingThreshold = (i % 3 == 0) ? -40.0 : -80.0;
  p.dampingHold = (i % 4) * 2.5;
  p.modulate = i % 3 == 0;
  p.fault = (i % 8 == 5) ? 1 : ((i % 8 == 6) ? 2 : 0);
  p.span = kSpans[(i / 3) % 4];
  return p;
}

void applyPatch(FilterEngine& e, const Patch& p)
{
  e.setSampleRate(kHostRate * static_cast<double>(p.factor));
  e.setFilterModel(p.topology);
  e.setMainCutoff(p.cutoff, p.detune);
  e.setMainResonance(p.resonance);
  e.setMainDrive(p.drive);
  e.setSaturationType(p.saturation);
  e.setResonanceCompensation(p.compensation);
  e.setMainStageCoeffs(computeStageCoeffs(p.passType, p.depth, p.tilt), p.fbHighpass);
  e.setBreakIntensity(p.breakIntensity);
  e.setBreakCharacter(p.breakCharacter);
  e.setBreakVariation(p.breakVariation);
  e.setBreakDouble(p.breakDouble);
  e.setBreakFeedbackInvert(p.breakInvert);
  e.setPreFilterShape(0, preFilterShapeForPassType(p.preTypeA));
  e.setPreFilterShape(1, preFilterShapeForPassType(p.preTypeB));
  e.setPreFilterCutoff(p.preCutoffA, p.detune * 0.5, 0);
  e.setPreFilterCutoff(p.preCutoffB, -p.detune, 1);
  e.setPreFilterResonance(p.preResonance, 0);
  e.setPreFilterResonance(1.0 - p.preResonance, 1);
  e.setProcessingOrder(p.order);
  e.setBandMode(p.bandMode);
  e.setNegativeBandMix(p.negBandMix);
  e.setDampingRelease(p.dampingRelease);
  e.setDampingThreshold(p.dampingThreshold);
  e.setDampingHold(p.dampingHold);
}

// Renders channels (1 or 2) of the fixed input as the driver does: upsample each host block, run
// the engine over spans, downsample. A one-channel render of the right input (first = 1) mirrors
// the detune, so that it runs the right channel's settings through the engine's first channel.
// A change of the input: one sample of the loud passage one unit in the last place up, or every
// sample by a share.
struct Nudge
{
  bool ulp = false;
  double share = 0.0;
};

std::vector<std::vector<double>> render(Patch p, std::size_t channels, std::size_t first = 0, Nudge nudge = {})
{
  if (first == 1)
    p.detune = -p.detune;
  auto engine = std::make_unique<FilterEngine>();
  engine->reserveBreakTable(true);
  applyPatch(*engine, p);
  engine->reset();
  // The break settings hold still for the whole render: the stereo pass reads the stage from its
  // table from the first sample (where the patch is worth one and tables are allowed).
  engine->settleBreakTable();
  Oversampler oversampler;
  oversampler.setFactor(p.factor);

  std::vector<std::vector<double>> out;
  for (std::size_t c = 0; c < channels; ++c)
    out.push_back(makeInput(first + c));
  if (nudge.ulp)
    out[0][700] = std::nextafter(out[0][700], 10.0);
  for (double& x : out[0])
    x *= 1.0 + nudge.share;
  if (p.fault == 1 && first == 0)
    out[0][421] = std::numeric_limits<double>::quiet_NaN();
  if (p.fault == 2 && first + channels == 2)
    for (std::size_t i = 500; i < 520; ++i)
      out.back()[i] = (i % 2 ? 1.0 : -1.0) * 1e300;

  constexpr std::size_t kHostBlock = 256;
  MultiChannelBuffer high(channels, kHostBlock * p.factor);
  double phase = 0.0;
  for (std::size_t pos = 0; pos < kFrames; pos += kHostBlock)
  {
    std::array<double*, 2> ptr{};
    for (std::size_t c = 0; c < channels; ++c)
      ptr[c] = out[c].data() + pos;
    MultiChannelBuffer io = MultiChannelBuffer::view(ptr.data(), channels, kHostBlock);
    MultiChannelBuffer& work = p.factor == 1 ? io : high;
    if (p.factor != 1)
      oversampler.upsample(io, high);
    for (std::size_t at = 0; at < work.numFrames(); at += p.span)
    {
      if (p.modulate)
      {
        phase += 0.05;
        engine->setMainCutoff(p.cutoff * (1.0 + 0.5 * (phase - static_cast<int>(phase))), p.detune);
        engine->setMainResonance(p.resonance * (0.75 + 0.25 * (phase - static_cast<int>(phase))));
      }
      MultiChannelBuffer span = work.span(at, std::min(p.span, work.numFrames() - at));
      engine->processBlock(span);
    }
    if (p.factor != 1)
      oversampler.downsample(high, io);
  }
  return out;
}

std::uint64_t fingerprint(const std::vector<double>& v)
{
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (double x : v)
  {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    for (int b = 0; b < 64; b += 8)
    {
      h ^= (bits >> b) & 0xFF;
      h *= 0x100000001b3ULL;
    }
  }
  return h;
}

// Fingerprints of the left and right stereo outputs of each case.
constexpr std::uint64_t kRecorded[][2] = {
#include "EngineRenderHashes.inc"
};
constexpr int kRecordedCases = static_cast<int>(std::size(kRecorded));

// Stereo renders that oscillate on their own under heavy feedback (resonance 0.95) and are chaotic:
// a change of one unit in the last place of one input sample already moves the output far above
// -120 dB. Case and channel; these are compared by level and spectrum.
constexpr std::pair<int, std::size_t> kChaotic[] = {{16, 0}, {16, 1}, {28, 0}, {28, 1}, {40, 0}, {40, 1}};

bool chaotic(int i, std::size_t c)
{
  return std::find(std::begin(kChaotic), std::end(kChaotic), std::pair{i, c}) != std::end(kChaotic);
}

// Levels in dB of v in eight octave bands below half the host rate (plain DFT bins summed).
std::array<double, 8> octaveLevels(const std::vector<double>& v)
{
  std::array<double, 8> energy{};
  const std::size_t n = v.size();
  for (std::size_t bin = 1; bin < n / 2; ++bin)
  {
    std::complex<double> sum;
    for (std::size_t k = 0; k < n; ++k)
      sum +=
          v[k] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(bin * k % n) / static_cast<double>(n));
    // Band 7 holds the top octave, band 0 everything below 1/256 of the rate.
    const int band =
        std::max(0, 7 - static_cast<int>(std::log2(static_cast<double>(n / 2) / static_cast<double>(bin))));
    energy[static_cast<std::size_t>(band)] += std::norm(sum);
  }
  std::array<double, 8> db{};
  for (std::size_t b = 0; b < 8; ++b)
    db[b] = 10.0 * std::log10(energy[b] + 1e-300);
  return db;
}

// Level in dB of out relative to reference, and the differences of their octave levels (the
// octaves within 40 dB of the reference's loudest).
struct Spectrum
{
  double level;
  std::array<double, 8> octaves;
};
Spectrum spectrumAgainst(const std::vector<double>& out, const std::vector<double>& reference)
{
  Spectrum d{dsptest::toDb(dsptest::rms(out, 0, kFrames) / dsptest::rms(reference, 0, kFrames)), {}};
  const auto fast = octaveLevels(out);
  const auto slow = octaveLevels(reference);
  const double loudest = *std::max_element(slow.begin(), slow.end());
  for (std::size_t b = 0; b < 8; ++b)
    d.octaves[b] = slow[b] > loudest - 40.0 ? fast[b] - slow[b] : 0.0;
  return d;
}

// How far channel c of patch p moves under changes of its input by 1e-9 (every sample scaled by
// 1 +- 1e-9, and 1 +- 2e-9): the largest level and octave differences from the reference, and the
// largest difference in dB.
struct Spread
{
  Spectrum spectrum;
  double db;
};
Spread spreadUnderNudges(const Patch& p, std::size_t c, const std::vector<double>& reference)
{
  Spread spread{{0.0, {}}, -400.0};
  for (const double share : {1e-9, -1e-9, 2e-9, -2e-9})
  {
    const std::vector<double> nudged = render(p, 1, c, Nudge{false, share})[0];
    const Spectrum n = spectrumAgainst(nudged, reference);
    spread.spectrum.level = std::max(spread.spectrum.level, std::abs(n.level));
    for (std::size_t b = 0; b < 8; ++b)
      spread.spectrum.octaves[b] = std::max(spread.spectrum.octaves[b], std::abs(n.octaves[b]));
    spread.db = std::max(spread.db, dsptest::differenceDb(nudged, reference));
  }
  return spread;
}

// Whether the stereo pass reads patch p's break stage from its table.
bool tabulated(const Patch& p)
{
  auto engine = std::make_unique<FilterEngine>();
  engine->reserveBreakTable(true);
  applyPatch(*engine, p);
  engine->settleBreakTable();
  return engine->breakTableReady();
}

// Each channel rendered alone gives the recorded samples. The stereo render, through the SSE2
// kernel and (where the processor has them) the fused ones for AVX and FMA and for AVX-512,
// stays within -120 dB of them, with
// the break stage as it stands and where it reads the stage from its table (patches whose break
// settings hold still and are worth one). The chaotic ones are held to level (1 dB) and
// octave spectrum (3 dB); with the table, to the spread that a change of the input by 1e-9 gives.
TEST(EngineRender, EveryPatchRendersTheRecordedSamples)
{
  struct KernelsBack
  {
    ~KernelsBack()
    {
      FilterEngine::limitLaneKernel(FilterEngine::LaneKernel::Avx512);
      FilterEngine::allowBreakTable(true);
    }
  } back;
  const bool print = std::getenv("KORVEL_PRINT_RENDER_HASHES") != nullptr;
  int tables = 0;
  for (int i = 0; i < kRecordedCases; ++i)
  {
    const Patch p = patchFor(i);
    std::vector<double> reference[2];
    std::uint64_t alone[2] = {};
    for (std::size_t c = 0; c < 2; ++c)
    {
      reference[c] = render(p, 1, c)[0];
      alone[c] = fingerprint(reference[c]);
      EXPECT_EQ(alone[c], kRecorded[i][c]) << "case " << i << " channel " << c;
    }
    const bool withTable = tabulated(p);
    tables += withTable ? 1 : 0;
    std::optional<Spread> spreads[2];
    for (const bool table : {false, true})
    {
      if (table && !withTable)
        continue;
      FilterEngine::allowBreakTable(table);
      using Kernel = FilterEngine::LaneKernel;
      for (const Kernel k : {Kernel::Sse2, Kernel::AvxFma, Kernel::Avx512})
      {
        FilterEngine::limitLaneKernel(k);
        if (FilterEngine::laneKernel() != k)
          continue; // the processor lacks it
        const auto out = render(p, 2);
        for (std::size_t c = 0; c < 2; ++c)
        {
          const char* name = k == Kernel::Sse2 ? " (SSE2 kernel"
              : k == Kernel::AvxFma            ? " (fused kernel"
                                               : " (AVX-512 kernel";
          const std::string kernel = std::string(name) + (table ? ", table)" : ")");
          const std::string where = "case " + std::to_string(i) + " channel " + std::to_string(c) + kernel;
          const Spectrum d = spectrumAgainst(out[c], reference[c]);
          const double db = dsptest::differenceDb(out[c], reference[c]);
          if (!table)
          {
            // The stage as it stands: a few units in the last place from the one-channel ticks.
            if (chaotic(i, c))
            {
              EXPECT_LT(std::abs(d.level), 1.0) << where;
              for (std::size_t b = 0; b < 8; ++b)
                EXPECT_LT(std::abs(d.octaves[b]), 3.0) << where << " octave " << b;
            }
            else
            {
              EXPECT_LT(db, -120.0) << where;
            }
            continue;
          }
          // The table: within -120 dB, unless the render is so sensitive that a change of its input
          // by 1e-9 already moves it further (the chaotic ones, and a few that ring near the edge
          // of self-oscillation with jumps in the stage); those are held to their level and octave
          // spectrum, within three times the spread that such changes give (four of them are a
          // small sample of it) and 0.05 dB.
          if (std::getenv("KORVEL_PRINT_SPREAD"))
            std::printf("%s: %.1f dB\n", where.c_str(), db);
          if (db < -120.0 && !chaotic(i, c))
            continue;
          if (!spreads[c])
            spreads[c] = spreadUnderNudges(p, c, reference[c]);
          const Spread& spread = *spreads[c];
          if (std::getenv("KORVEL_PRINT_SPREAD"))
            std::printf("%s: %.1f dB, 1e-9 changes %.1f dB; level %.4f (%.4f)\n", where.c_str(), db, spread.db, d.level,
                        spread.spectrum.level);
          ASSERT_GT(spread.db, -120.0) << where << " is not that sensitive: " << db << " dB";
          EXPECT_LE(std::abs(d.level), 3.0 * spread.spectrum.level + 0.05) << where;
          for (std::size_t b = 0; b < 8; ++b)
            EXPECT_LE(std::abs(d.octaves[b]), 3.0 * spread.spectrum.octaves[b] + 0.05) << where << " octave " << b;
        }
      }
    }
    if (print)
      std::printf("    {0x%016llxULL, 0x%016llxULL},\n", static_cast<unsigned long long>(alone[0]),
                  static_cast<unsigned long long>(alone[1]));
  }
  // The table is exercised: most patches with a costly break shape are worth one.
  EXPECT_GT(tables, 10);
}

TEST(EngineRender, TheChaoticRendersMoveWithAOneUlpChangeOfTheirInput)
{
  for (const auto& [i, c] : kChaotic)
  {
    const Patch p = patchFor(i);
    EXPECT_GT(dsptest::differenceDb(render(p, 1, c, Nudge{true})[0], render(p, 1, c)[0]), -120.0) << "case " << i;
  }
}

TEST(EngineRender, CasesCoverEveryTopologyPassTypeShapeAndFactor)
{
  std::array<std::array<std::array<bool, 4>, kNumMainPassTypes>, 2> seen{};
  std::array<bool, breakshape::kNumBreakShapes> shapes{};
  for (int i = 0; i < kRecordedCases; ++i)
  {
    const Patch p = patchFor(i);
    const int f = p.factor == 1 ? 0 : p.factor == 2 ? 1 : p.factor == 4 ? 2 : 3;
    seen[p.topology][p.passType][f] = true;
    if (p.breakIntensity > 0.0)
      shapes[static_cast<std::size_t>(p.breakCharacter)] = true;
  }
  for (const auto& types : seen)
    for (const auto& factors : types)
      for (bool s : factors)
        EXPECT_TRUE(s);
  for (bool s : shapes)
    EXPECT_TRUE(s);
}

} // namespace
