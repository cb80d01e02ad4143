// See HostInfo.h.
#include "core/HostInfo.h"

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextControl.h"
#include "vocab/ControlTags.h"

#include <fmt/format.h>

#include <limits>

namespace yarvo
{

namespace
{
/// A host number as an unsigned count: not a number and values below 1 give 0, values beyond the
/// range the largest count.
uint64_t toCount(double value)
{
  // Values at or above this limit saturate. Casting a double of 2^64 or more to uint64_t is
  // undefined.
  constexpr double kLimit = 18446744073709549568.0; // the largest double below 2^64
  // Written as a negation so that NaN, whose comparisons are all false, also gives 0. Example: 0.7
  // gives 0 and 2.9 truncates to 2.
  if (!(value >= 1.0))
    return 0;
  if (value >= kLimit)
    return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(value);
}

uint64_t toCount(int value) { return value > 0 ? static_cast<uint64_t>(value) : 0; }
} // namespace

void HostInfo::store(std::atomic<uint64_t>& field, uint64_t value, Change c)
{
  // Comparing first means a value repeated every block raises no flag.
  if (field.load(std::memory_order_relaxed) == value)
    return;
  field.store(value, std::memory_order_relaxed);
  raise(c);
}

bool HostInfo::update(int nFrames, double sampleRate, int nInputs, int nOutputs, double samplePos)
{
  store(mBlockSize, toCount(nFrames), kBlockSize);
  const uint64_t inputs = toCount(nInputs);
  const uint64_t outputs = toCount(nOutputs);
  // Inputs and outputs share the kIo flag. Both are stored before the flag's release, so a reader
  // that takes it with an acquire exchange sees both counts.
  if (inputs != mInputs.load(std::memory_order_relaxed) || outputs != mOutputs.load(std::memory_order_relaxed))
  {
    mInputs.store(inputs, std::memory_order_relaxed);
    mOutputs.store(outputs, std::memory_order_relaxed);
    raise(kIo);
  }
  updateTransport(samplePos);
  store(mSampleRate, toCount(sampleRate), kSampleRate);
  // This also reports flags raised by earlier calls that have not yet been taken, not only this
  // call's changes.
  for (const std::atomic<bool>& flag : mChanged)
    if (flag.load(std::memory_order_relaxed))
      return true;
  return false;
}

void HostInfo::reset(double sampleRate, double samplePos)
{
  updateTransport(samplePos);
  // Flags are raised even when the values are unchanged, so the next refresh shows them.
  mSampleRate.store(toCount(sampleRate), std::memory_order_relaxed);
  raise(kTransport);
  raise(kSampleRate);
  raise(kBlockSize);
}

void HostInfo::updateTransport(double samplePos)
{
  // Kept in double precision: a float would stop telling moves apart past 2^24 samples.
  if (samplePos == mLastSamplePosition.load(std::memory_order_relaxed))
    return;
  // The position starts at -1, so a first position of 0 still counts as a move. The count
  // truncates: 1023.6 gives 1023.
  mLastSamplePosition.store(samplePos, std::memory_order_relaxed);
  mSamplePosition.store(toCount(samplePos), std::memory_order_relaxed);
  raise(kTransport);
}

HostInfo::Reading HostInfo::take()
{
  Reading r;
  for (size_t c = 0; c < mChanged.size(); ++c)
    r.changed[c] = mChanged[c].exchange(false, std::memory_order_acquire);
  r.samplePosition = mSamplePosition.load(std::memory_order_relaxed);
  r.sampleRate = mSampleRate.load(std::memory_order_relaxed);
  r.blockSize = mBlockSize.load(std::memory_order_relaxed);
  r.inputs = mInputs.load(std::memory_order_relaxed);
  r.outputs = mOutputs.load(std::memory_order_relaxed);
  return r;
}

// ---- the shown texts ----

void HostInfoLines::apply(const HostInfo::Reading& r)
{
  if (r.changed[HostInfo::kTransport])
    mSamplePosition = r.samplePosition;
  // Rate and block size are copied together because hostInfoText needs both.
  if (r.changed[HostInfo::kSampleRate] || r.changed[HostInfo::kBlockSize])
  {
    mSampleRate = r.sampleRate;
    mBlockSize = r.blockSize;
  }
  if (r.changed[HostInfo::kIo])
  {
    mInputs = r.inputs;
    mOutputs = r.outputs;
  }
}

std::string HostInfoLines::hostInfoText() const
{
  // show skips empty texts, so the about box keeps its earlier text until both are known.
  if (mSampleRate == 0 || mBlockSize == 0)
    return {};
  return fmt::format("sr {} buf size {}", mSampleRate, mBlockSize);
}

void HostInfoLines::show(IGraphics& g) const
{
  const auto put = [&g](int tag, const std::string& text) {
    if (auto* control = dynamic_cast<ITextControl*>(g.GetControlWithTag(tag)); control && !text.empty())
      control->SetStr(text.c_str());
  };
  put(korvel::ui::kTagHostInfo, hostInfoText());
  // The single lines keep their labels in one column; an unknown count shows as "---".
  const auto line = [](const char* label, uint64_t value) {
    // The label is padded to 11 characters: line("sr:", 48000) gives "sr:" followed by 8 spaces
    // and "48000".
    return value == 0 ? fmt::format("{:<11}---", label) : fmt::format("{:<11}{}", label, value);
  };
  // Here 0 prints as a number, not "---", because a transport position of 0 is a real value.
  put(korvel::ui::kTagHostTimeLine, fmt::format("{:<11}{}", "host time:", mSamplePosition));
  put(korvel::ui::kTagSampleRateLine, line("sr:", mSampleRate));
  put(korvel::ui::kTagBufferSizeLine, line("buf size:", mBlockSize));
  put(korvel::ui::kTagIoLine, fmt::format("{:<11}{} in {} out", "I/O:", mInputs, mOutputs));
}

} // namespace yarvo
