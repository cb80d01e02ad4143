// An immutable lookup table of the CC bindings of controllers 0 to 127, built on the UI thread and
// read by the audio thread (see CCMap). Reading never allocates.
#pragma once

#include "midi_cc/CCBinding.h"
#include "vocab/ParamGroups.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace yarvo::midi_cc
{

class CCMapSnapshot
{
public:
  /// The parameters whose first binding (controllers ascending, list order) the snapshot marks.
  using MarkedParams = std::array<int32_t, kNumNoteTrackerGroups>;

  /// resolvedGeneration: the newest learn generation the bindings account for (see CCMap);
  /// serial: the number of the publish that made it.
  CCMapSnapshot(const CCBindings& bindings, uint32_t resolvedGeneration, const MarkedParams& marked, uint64_t serial);

  /// f(binding, mark) for every binding of cc in list order; mark is the index in the marked
  /// parameters of the binding that is the first of its parameter, else -1.
  template <class F>
  void forEachBinding(int32_t cc, F&& f) const
  {
    if (cc < 0 || cc >= kNumControllers)
      return;
    const size_t ucc = static_cast<size_t>(cc);
    for (uint32_t i = mStart[ucc]; i < mStart[ucc + 1]; ++i)
      f(mEntries[i], markOf(i));
  }

  /// True when controller cc has a binding of param.
  bool holds(int32_t cc, int32_t param) const;
  uint64_t serial() const { return mSerial; }
  /// True when the learn of the given generation has been merged or voided.
  bool hasResolved(uint32_t generation) const { return static_cast<int32_t>(mResolvedGeneration - generation) >= 0; }

private:
  int markOf(uint32_t entry) const
  {
    for (size_t m = 0; m < mFirstOfMarked.size(); ++m)
      if (mFirstOfMarked[m] == entry)
        return static_cast<int>(m);
    return -1;
  }

  std::array<uint32_t, kNumControllers + 1> mStart{};
  /// The entry of each marked parameter's first binding; past the entries for none.
  std::array<uint32_t, kNumNoteTrackerGroups> mFirstOfMarked{};
  std::vector<CCBinding> mEntries;
  uint32_t mResolvedGeneration;
  uint64_t mSerial;
};

} // namespace yarvo::midi_cc
