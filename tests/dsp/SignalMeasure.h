// Test helpers: tones, levels and delays measured on processed signals.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

namespace dsptest
{

/// The sample rate of the tests that need no other.
constexpr double kRate = 48000.0;

inline std::vector<double> sine(double hz, double rate, std::size_t n, double amplitude, double phase = 0.0)
{
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase);
  return v;
}

inline double rms(const std::vector<double>& v, std::size_t from, std::size_t to)
{
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i)
    sum += v[i] * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

inline double toDb(double ratio) { return 20.0 * std::log10(ratio); }

/// Level of the difference between a and reference, in dB relative to the reference's level.
inline double differenceDb(const std::vector<double>& a, const std::vector<double>& reference)
{
  std::vector<double> d(a.size());
  for (std::size_t k = 0; k < a.size(); ++k)
    d[k] = a[k] - reference[k];
  return toDb(rms(d, 0, d.size()) / rms(reference, 0, reference.size()));
}

/// The component at hz in v[from, to) as a complex amplitude (single-bin correlation).
inline std::complex<double> toneComponent(const std::vector<double>& v, double hz, double rate, std::size_t from,
                                          std::size_t to)
{
  std::complex<double> sum;
  for (std::size_t i = from; i < to; ++i)
    sum += v[i] * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
  return sum * (2.0 / static_cast<double>(to - from));
}

/// Amplitude of the component at hz in v[from, to).
inline double toneAmplitude(const std::vector<double>& v, double hz, double rate, std::size_t from, std::size_t to)
{
  return std::abs(toneComponent(v, hz, rate, from, to));
}

/// Gain in dB of a sample processor at one frequency: a tone of the given amplitude runs for one
/// second to settle, then the tone's amplitude is measured over the next half second.
inline double gainDb(const std::function<void(std::vector<double>&)>& process, double hz, double rate,
                     double amplitude = 0.05)
{
  const auto settle = static_cast<std::size_t>(rate);
  const auto measure = static_cast<std::size_t>(rate / 2);
  std::vector<double> v = sine(hz, rate, settle + measure, amplitude);
  process(v);
  return toDb(toneAmplitude(v, hz, rate, settle, settle + measure) / amplitude);
}

inline bool allFinite(const std::vector<double>& v)
{
  for (double x : v)
    if (!std::isfinite(x))
      return false;
  return true;
}

} // namespace dsptest
