// See CCMapSnapshot.h. Built on the UI thread.
#include "midi_cc/CCMapSnapshot.h"

namespace yarvo::midi_cc
{

CCMapSnapshot::CCMapSnapshot(const CCBindings& bindings, uint32_t resolvedGeneration, const MarkedParams& marked,
                             uint64_t serial)
  : mResolvedGeneration(resolvedGeneration),
    mSerial(serial)
{
  // Controllers below 0 are skipped here, and the iterator moves only when its key matches cc, so
  // the table is filled in one pass over the sorted map; keys of 128 and above are never reached.
  auto it = bindings.lower_bound(0);
  for (int cc = 0; cc < kNumControllers; ++cc)
  {
    // mStart[cc] is where cc's entries begin and mStart[cc + 1] where they end: with 2 bindings on
    // controller 1 and 1 on controller 3, mStart is 0, 0, 2, 2, 3, 3, and so on.
    mStart[static_cast<size_t>(cc)] = static_cast<uint32_t>(mEntries.size());
    if (it != bindings.end() && it->first == cc)
    {
      mEntries.insert(mEntries.end(), it->second.begin(), it->second.end());
      ++it;
    }
  }
  mStart[kNumControllers] = static_cast<uint32_t>(mEntries.size());
  for (size_t m = 0; m < marked.size(); ++m)
  {
    uint32_t entry = 0;
    // Entries run controllers ascending and in list order, so the first match is the parameter's
    // first binding.
    while (entry < mEntries.size() && mEntries[entry].param != marked[m])
      ++entry;
    // UINT32_MAX is never a real entry index, so markOf finds no mark for a parameter without
    // bindings.
    mFirstOfMarked[m] = entry == mEntries.size() ? UINT32_MAX : entry;
  }
}

bool CCMapSnapshot::holds(int32_t cc, int32_t param) const
{
  bool found = false;
  forEachBinding(cc, [&](const CCBinding& binding, int) { found = found || binding.param == param; });
  return found;
}

} // namespace yarvo::midi_cc
