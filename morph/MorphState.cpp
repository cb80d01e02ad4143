// See MorphState.h.
#include "morph/MorphState.h"

#include <bit>

namespace yarvo::morph
{

static_assert(sizeof(MorphRig) % sizeof(uint64_t) == 0);

void MorphSnapshot::write(const MorphRig& rig)
{
  const uint32_t start = mSequence.load(std::memory_order_relaxed);
  // The idle tick publishes every 20 ms: a rig that did not change since the last write is in
  // place already (and is not even copied).
  if (mWrittenOnce && !(start & 1u) && std::memcmp(&rig, mWritten, sizeof(MorphRig)) == 0)
    return;
  WordBuffer words;
  std::memcpy(words, &rig, sizeof(MorphRig));
  std::memcpy(mWritten, words, sizeof(WordBuffer));
  mWrittenOnce = true;
  mSequence.store(start + 1, std::memory_order_relaxed); // odd: a write is under way
  std::atomic_thread_fence(std::memory_order_release);   // ...and is seen before any word changes
  for (size_t i = 0; i < kWords; ++i)
    mWords[i].store(words[i], std::memory_order_relaxed);
  mSequence.store(start + 2, std::memory_order_release); // even: every word is in place
}

bool MorphSnapshot::tryRead(MorphRig& out) const
{
  WordBuffer words;
  for (int attempt = 0; attempt < kMaxReadTries; ++attempt)
  {
    const uint32_t before = mSequence.load(std::memory_order_acquire);
    if (before & 1u)
      continue; // a write is under way: this try fails, without waiting
    for (size_t i = 0; i < kWords; ++i)
      words[i] = mWords[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire); // the words are read before the check
    if (mSequence.load(std::memory_order_relaxed) == before)
    {
      std::memcpy(&out, words, sizeof(MorphRig));
      return true;
    }
  }
  return false;
}

MorphState::MorphState()
{
  published.write(rig);
  audioRig = rig;
}

void MorphState::updateEditPoint()
{
  const uint32_t selected = selection & kAllPointsMask;
  rig.editPoint = std::popcount(selected) == 1 && soundsEditable() ? std::countr_zero(selected) : -1;
}

void MorphState::shapeWeights(Weights& out) const
{
  out = weights;
  sharpenWeights(out, contrastExponent(audioRig.shapeContrast, audioRig.model));
}

} // namespace yarvo::morph
