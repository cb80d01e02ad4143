// Random and mutated patches: hand-tuned distributions over the filter's sound parameters, and the
// mutation history that lets repeated mutations start from the same base. UI thread only (editor
// buttons and the morph's point randomizer); the generator is not shared between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <unordered_map>
#include <vector>

namespace yarvo
{

/// Parameter index -> plain value.
using ParamValueMap = std::unordered_map<int, double>;

/// Reads one parameter's current plain value by index.
using ParamGetter = std::function<double(int)>;

/// The patch mutations start from, and every patch produced since (the base first).
struct MutationHistory
{
  ParamValueMap base;
  std::vector<ParamValueMap> steps;
};

/// One value of the system's random device (a clock-based value where the device fails).
uint32_t randomDeviceSeed();

/// The values of the random-patch parameters (kRandomParams).
ParamValueMap capturePatch(const ParamGetter& getter);

/// base = the current sound; steps = [base].
void resetMutationHistory(MutationHistory& history, const ParamGetter& getter);

/// False for a main low-pass (type 0) whose pass-type depth is steeper than its cutoff allows
/// (0.4 at 1 kHz and below, rising to 0.6 at 10 kHz); true for every other type.
bool lowpassDepthAllowed(int passType, double depth, double cutoffHz);

/// Caps resonances, limits drive and sets the output gain so that random sounds stay near unity
/// loudness. No random draws.
void fixupLevels(ParamValueMap& patch);

class PatchRandomizer
{
public:
  /// Seeded once; the plug-in passes one value of the system's random device.
  explicit PatchRandomizer(uint32_t seed)
    : mRng(seed)
  {}

  /// A whole new sound: the random-patch parameters (kRandomParams) plus the three note-anchored
  /// switches, the damping hold and the output gain.
  ParamValueMap randomPatch();

  /// A few parameters of the history's base changed (or only the break character). When the
  /// current sound is none of the history's steps, the history restarts from it. The result always
  /// differs from the current sound: a draw that would leave it as it is (the chosen parameters
  /// drew the values they had) is drawn again.
  ParamValueMap mutatePatch(MutationHistory& history, const ParamGetter& getter);

  // ---- building blocks (public so that the morph's point generator and tests can use them) ----
  /// A real number in [0, 1) made from two 32-bit outputs (53 random bits).
  double uniform();
  /// A uniform whole number in [lo, hi] (unbiased).
  int uniformInt(int lo, int hi);
  /// One element of the list, each with equal chance.
  double pick(std::initializer_list<double> values);
  /// An equal-tempered note frequency between lo and hi hertz.
  double randomNoteFrequency(double lo, double hi);
  /// A frequency uniform in pitch between lo and hi hertz.
  double randomFrequency(double lo, double hi);
  /// Half the time f, else f moved by up to 20 cents either way.
  double randomDetune(double f);
  /// A break curve: a whole number 1..11, or a blend between two neighbouring curves.
  double randomBreakCharacter();

  void boostQuietShapes(ParamValueMap& patch);
  void tameBrightResonance(ParamValueMap& patch);
  void enrichDeepLowpass(ParamValueMap& patch);

private:
  uint32_t next() { return static_cast<uint32_t>(mRng()); }
  ParamValueMap drawMutation(const ParamValueMap& base);
  void randomBandPair(ParamValueMap& p);
  void randomParallelPair(ParamValueMap& p);
  void randomResonantPair(ParamValueMap& p);
  std::pair<double, double> resonantPairFrequencies();
  void randomDetunes(ParamValueMap& p, double fA, double fB);

  std::mt19937 mRng;
};

} // namespace yarvo
