// An immutable lookup table of the CC bindings of controllers 0 to 127, built on the UI thread and
// read by the audio thread (see CCMap). Reading never allocates.
#pragma once

#include "midi_cc/CCBinding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace yarvo::midi_cc
{

class CCMapSnapshot
{
public:
  /// resolvedGeneration: the newest learn generation the bindings account for (see CCMap).
  CCMapSnapshot(const CCBindings& bindings, uint32_t resolvedGeneration);

  template <class F>
  void forEachBinding(int32_t cc, F&& f) const
  {
    if (cc < 0 || cc >= kNumControllers)
      return;
    const size_t ucc = static_cast<size_t>(cc);
    for (uint32_t i = mStart[ucc]; i < mStart[ucc + 1]; ++i)
      f(mEntries[i]);
  }

  /// True when controller cc has a binding of param.
  bool holds(int32_t cc, int32_t param) const;
  /// True when the learn of the given generation has been merged or voided.
  bool hasResolved(uint32_t generation) const { return static_cast<int32_t>(mResolvedGeneration - generation) >= 0; }

private:
  std::array<uint32_t, kNumControllers + 1> mStart{};
  std::vector<CCBinding> mEntries;
  uint32_t mResolvedGeneration;
};

} // namespace yarvo::midi_cc
