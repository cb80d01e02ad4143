// Builds the saturation tables on the loading thread (through initDspTables).
#include "dsp/DspTables.h"
#include "dsp/Saturation.h"

#include "framework/os/SharedPages.h"

#include <cmath>

// constinit: no dynamic initialiser may run after the tables were filled at load.
constinit std::array<yarvo::LUT<4096>, 3> saturationTables;

constinit std::array<std::array<SaturationSegment, 4096>, 3> saturationSegments{};

constinit std::array<const SaturationSegment*, 3> saturationReads{
    saturationSegments[0].data(), saturationSegments[1].data(), saturationSegments[2].data()};

namespace
{

constinit yarvo::SharedPageCopy copy{};

// The copy goes with the library: a module that its host unloads leaves no mapping behind. The
// reads are pointed back at the tables first.
struct CopyRelease
{
  ~CopyRelease()
  {
    readSaturationCopy(false);
    yarvo::releaseSharedPageCopy(copy);
  }
};
constinit CopyRelease release;

// The segment of point i: the line to point 1 at the first point (where the lookup is linear),
// else the quadratic through points i - 1, i and i + 1.
void buildSegments(const yarvo::LUT<4096>& table, std::array<SaturationSegment, 4096>& segments)
{
  const double* d = table.data();
  // Member by member: the padding keeps the zeros it was initialised with, so that equal
  // segments are equal bytes (saturationReads).
  const auto set = [&](std::size_t i, double base, double slope, double curve) {
    segments[i].base = base;
    segments[i].slope = slope;
    segments[i].curve = curve;
  };
  set(0, d[0], d[1] - d[0], 0.0);
  for (std::size_t i = 1; i + 1 < segments.size(); ++i)
  {
    const double a = d[i - 1];
    const double b = d[i];
    const double c = d[i + 1];
    set(i, b, (c - a) * 0.5, (c - 2.0 * b + a) * 0.5);
  }
  set(segments.size() - 1, d[segments.size() - 1], 0.0, 0.0);
}

double tassym(double x) { return x > 0.0 ? std::tanh(x) : std::asinh(x); }

} // namespace

void initSaturationTables()
{
  using Curve = double (*)(double);
  const std::array<Curve, 3> curves{[](double x) { return std::tanh(x); }, [](double x) { return std::asinh(x); },
                                    &tassym};
  for (std::size_t t = 0; t < curves.size(); ++t)
  {
    saturationTables[t].setRange(128.0);
    const Curve curve = curves[t];
    saturationTables[t].fill([curve](std::size_t n, double* points) {
      for (std::size_t j = 0; j < n; ++j)
        points[j] = curve((static_cast<double>(j) - 2048.0) * 0.0625);
    });
    buildSegments(saturationTables[t], saturationSegments[t]);
  }
  // Once: a second call leaves the same segments, which the copy already holds.
  if (copy.data == nullptr)
    copy = yarvo::sharedPageCopy(saturationSegments.data(), sizeof(saturationSegments));
  readSaturationCopy(true);
}

std::size_t saturationDistinctPages() noexcept { return copy.distinctPages; }

void readSaturationCopy(bool useCopy) noexcept
{
  const auto* tables = static_cast<const std::array<SaturationSegment, 4096>*>(copy.data);
  for (std::size_t t = 0; t < saturationReads.size(); ++t)
    saturationReads[t] = (useCopy && tables != nullptr ? tables[t] : saturationSegments[t]).data();
}

void blendSaturationSegments(const SaturationCurve& curve, SaturationSegment* out) noexcept
{
  const double w = curve.weight;
  for (std::size_t i = 0; i < 4096; ++i)
  {
    const SaturationSegment& a = curve.first[i];
    const SaturationSegment& b = curve.second[i];
    out[i] = {a.base + (b.base - a.base) * w, a.slope + (b.slope - a.slope) * w, a.curve + (b.curve - a.curve) * w};
  }
}

double wrapSaturationType(double type) noexcept
{
  if (!std::isfinite(type))
    return 0.0;
  if (type >= 0.0 && type < 3.0)
    return type;
  const double wrapped = type - 3.0 * std::floor(type / 3.0);
  return (wrapped >= 0.0 && wrapped < 3.0) ? wrapped : 0.0;
}

namespace
{

// Builds the tables when the library is loaded: this file is linked in whenever anything reads
// them, so the load never depends on an engine being constructed first.
const bool kBuiltAtLoad = [] {
  initDspTables();
  return true;
}();

} // namespace
