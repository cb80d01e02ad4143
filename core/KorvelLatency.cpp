// Korvel's latency reports: on activation (host's calling thread) and from the idle timer (UI
// thread), which also commits a waiting editor edit. SetLatency tells the host only when the value
// changed.
#include "core/Korvel.h"

#include <cmath>

void Korvel::OnActivate(bool active)
{
  if (!active)
    return;
  prepareBuffers(GetBlockSize());
  const double factor = std::exp2(GetParam(yarvo::par_oversampling)->Value());
  SetLatency(Oversampler::reportedLatency(static_cast<uint64_t>(factor)));
}

void Korvel::OnIdle()
{
  SetLatency(Oversampler::reportedLatency(static_cast<uint64_t>(mOversamplingFactor.load())));
  idleCommitPendingEdit(nowMs());
}
