// See CCMap.h. Every function here runs on the UI thread except captureLearn (audio thread).
#include "midi_cc/CCMap.h"

#include "framework/plugin/IByteChunk.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

namespace yarvo::midi_cc
{

namespace
{
/// The first binding of param in bindings (controllers ascending, list order), or null.
template <class Bindings>
auto firstOf(Bindings& bindings, int32_t param) -> decltype(&bindings.begin()->second.front())
{
  for (auto& entry : bindings)
    for (auto& binding : entry.second)
      if (binding.param == param)
        return &binding;
  return nullptr;
}
} // namespace

bool isSoundBinding(const CCBinding& binding)
{
  const auto unit = [](double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; };
  return unit(binding.min) && unit(binding.max) && binding.channel >= 0 && binding.channel <= kMaxChannel;
}

size_t boundBindings(CCBindings& bindings)
{
  size_t leftOut = 0;
  size_t total = 0;
  std::map<int32_t, size_t> perParam;
  for (auto it = bindings.begin(); it != bindings.end();)
  {
    std::vector<CCBinding>& list = it->second;
    const bool wasEmpty = list.empty();
    std::vector<CCBinding> kept;
    for (const CCBinding& binding : list)
    {
      if (std::find(kept.begin(), kept.end(), binding) != kept.end())
        continue; // an exact duplicate acts twice as the same binding: folded
      size_t& ofParam = perParam[binding.param];
      if (kept.size() == kMaxBindingsPerController || ofParam == kMaxBindingsPerParam || total == kMaxBindings)
      {
        ++leftOut;
        continue;
      }
      kept.push_back(binding);
      ++ofParam;
      ++total;
    }
    list = std::move(kept);
    it = list.empty() && !wasEmpty ? bindings.erase(it) : std::next(it);
  }
  return leftOut;
}

CCMap::CCMap() { publish(); }

CCMap::~CCMap() = default;

// ---- reading ----

const CCBinding* CCMap::findEntry(int32_t param) const { return firstOf(mBindings, param); }

CCBinding* CCMap::entryOf(int32_t param) { return firstOf(mBindings, param); }

int32_t CCMap::ccForParam(int32_t param) const
{
  for (const auto& [cc, list] : mBindings)
    for (const CCBinding& binding : list)
      if (binding.param == param)
        return cc;
  return -1;
}

// ---- editing ----

void CCMap::startLearn(int32_t param, uint8_t mode)
{
  applyCutoffChannels();
  if (mLearnArmed.exchange(false))
    restoreRemoved();
  // Merge a capture that already happened before its learn is voided below.
  if (drainLearned())
    mChanged.store(true, std::memory_order_release);
  mLearnRemoved.clear();
  for (auto it = mBindings.begin(); it != mBindings.end();)
  {
    std::vector<CCBinding>& list = it->second;
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].param == param)
      {
        mLearnRemoved.push_back({it->first, i, list[i]});
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      }
    it = list.empty() ? mBindings.erase(it) : std::next(it);
  }
  mLearnParam.store(param, std::memory_order_relaxed);
  mLearnMode.store(mode, std::memory_order_relaxed);
  mEditParam = param;
  voidLearnsInFlight();
  publish();
  // Last: everything above is visible to the audio thread once it sees the flag.
  mLearnArmed.exchange(true);
}

bool CCMap::cancelLearn()
{
  applyCutoffChannels();
  if (!mLearnArmed.exchange(false))
    return false;
  restoreRemoved();
  publish();
  return true;
}

void CCMap::restoreRemoved()
{
  // Removed back to front, so put back front to back at the remembered places.
  for (auto it = mLearnRemoved.rbegin(); it != mLearnRemoved.rend(); ++it)
  {
    std::vector<CCBinding>& list = mBindings[it->cc];
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(it->position, list.size())), it->binding);
  }
  mLearnRemoved.clear();
}

void CCMap::removeParam(int32_t param)
{
  applyCutoffChannels();
  bool removed = false;
  for (auto it = mBindings.begin(); it != mBindings.end();)
  {
    std::vector<CCBinding>& list = it->second;
    const auto end = std::remove_if(list.begin(), list.end(), [&](const CCBinding& b) { return b.param == param; });
    removed = removed || end != list.end();
    list.erase(end, list.end());
    it = list.empty() ? mBindings.erase(it) : std::next(it);
  }
  if (removed)
    publish();
}

bool CCMap::setEntryRange(int32_t param, double min, double max)
{
  applyCutoffChannels();
  CCBinding* entry = entryOf(param);
  if (!entry)
    return false;
  entry->min = min;
  entry->max = max;
  publish();
  return true;
}

void CCMap::setCutoffChannel(int tracker, int32_t channel)
{
  if (tracker < 0 || tracker >= kNumNoteTrackerGroups || channel < 0 || channel > kMaxChannel)
    return;
  // Stored under the serial of the newest publish, read again after the store: a publish whose
  // serial went up in between may have read the slots before the store, so the channel is stored
  // again under its serial (it then outranks that table). A publish whose serial goes up after the
  // last read reads the slot after the store and writes the channel into its table. Sequentially
  // consistent on both sides: each side stores, then loads what the other stores.
  std::atomic<uint64_t>& slot = mCutoffChannels[static_cast<size_t>(tracker)];
  uint64_t serial = mPublishSerial.load();
  for (;;)
  {
    slot.store((serial << 8) | static_cast<uint64_t>(channel));
    const uint64_t now = mPublishSerial.load();
    if (now == serial)
      return;
    serial = now;
  }
}

void CCMap::applyCutoffChannels()
{
  const std::array<uint64_t, kNumNoteTrackerGroups> channels = cutoffChannels();
  if (std::any_of(channels.begin(), channels.end(), [](uint64_t c) { return c != kNoChannel; }))
    publish(); // which writes them into the bindings
}

std::array<uint64_t, kNumNoteTrackerGroups> CCMap::cutoffChannels() const
{
  std::array<uint64_t, kNumNoteTrackerGroups> channels{};
  for (size_t s = 0; s < channels.size(); ++s)
    channels[s] = mCutoffChannels[s].load();
  return channels;
}

void CCMap::writeCutoffChannels(CCBindings& bindings, const std::array<uint64_t, kNumNoteTrackerGroups>& channels)
{
  for (size_t s = 0; s < channels.size(); ++s)
    if (channels[s] != kNoChannel)
      if (CCBinding* first = firstOf(bindings, kTrackedCutoffs[s]))
        first->channel = static_cast<int32_t>(channels[s] & 0xFF);
}

bool CCMap::setEntryChannel(int32_t param, int32_t channel)
{
  applyCutoffChannels();
  CCBinding* entry = entryOf(param);
  if (!entry || channel < 0 || channel > kMaxChannel)
    return false;
  entry->channel = channel;
  publish();
  return true;
}

void CCMap::swapParams(int32_t a, int32_t b)
{
  applyCutoffChannels();
  for (auto& [cc, list] : mBindings)
    for (CCBinding& binding : list)
      binding.param = binding.param == a ? b : (binding.param == b ? a : binding.param);
  publish();
  mChanged.store(true, std::memory_order_release);
}

size_t CCMap::replace(CCBindings&& other)
{
  applyCutoffChannels();
  const size_t leftOut = boundBindings(other);
  mBindings = std::move(other);
  other.clear();
  // What an armed learn removed belonged to the old bindings.
  mLearnRemoved.clear();
  publish();
  return leftOut;
}

void CCMap::clearAll()
{
  applyCutoffChannels();
  mLearnArmed.exchange(false);
  mLearnRemoved.clear();
  mBindings.clear();
  mLearnParam.store(-1, std::memory_order_relaxed);
  voidLearnsInFlight();
  publish();
}

void CCMap::voidLearnsInFlight()
{
  mResolvedGeneration = mLearnGeneration.load(std::memory_order_relaxed);
  mLearnGeneration.store(mResolvedGeneration + 1, std::memory_order_relaxed);
}

bool CCMap::drainLearned()
{
  bool merged = false;
  LearnedBinding learned;
  while (mLearned.Pop(learned))
  {
    mergeLearned(learned);
    merged = true;
  }
  if (merged)
    publish();
  else
    mSnapshot.freeRetired();
  return merged;
}

bool CCMap::takeChanged()
{
  applyCutoffChannels();
  const bool merged = drainLearned();
  return mChanged.exchange(false) || merged;
}

void CCMap::addLearned(CCBindings& bindings, const LearnedBinding& learned)
{
  size_t count = 0;
  for (const auto& entry : bindings)
    count += entry.second.size();
  std::vector<CCBinding>& list = bindings[learned.cc];
  // A controller or a map at its bound takes no further binding (the arming removed the
  // parameter's own bindings, so the parameter has room).
  if (std::none_of(list.begin(), list.end(), [&](const CCBinding& b) { return b.param == learned.param; }) &&
      list.size() < kMaxBindingsPerController && count < kMaxBindings)
    list.push_back({learned.param, learned.cc, 0.0, 1.0, 0});
  if (list.empty())
    bindings.erase(learned.cc);
}

void CCMap::mergeLearned(const LearnedBinding& learned)
{
  if (learned.generation == mLearnGeneration.load(std::memory_order_relaxed))
  {
    addLearned(mBindings, learned);
    // The learn is complete: the bindings its arming removed stay removed.
    mLearnRemoved.clear();
  }
  if (static_cast<int32_t>(learned.generation - mResolvedGeneration) > 0)
    mResolvedGeneration = learned.generation;
}

// ---- publishing ----

void CCMap::publish()
{
  // The serial first, then the channels set for the cutoffs go into the bindings: a channel set
  // before the serial went up is in this table, one set after it names this table or a later one
  // (setCutoffChannel) and so outranks it. The channels stay set: whatever becomes a cutoff's
  // first binding later (a file, a learn, a removal) takes the channel at the next publish.
  const uint64_t serial = mPublishSerial.load(std::memory_order_relaxed) + 1;
  mPublishSerial.store(serial);
  const std::array<uint64_t, kNumNoteTrackerGroups> channels = cutoffChannels();
  writeCutoffChannels(mBindings, channels);
  mSnapshot.publish(std::make_unique<const CCMapSnapshot>(mBindings, mResolvedGeneration, kTrackedCutoffs, serial));
}

bool CCMap::captureLearn(const CCMapSnapshot& snapshot, int32_t cc, double value)
{
  if (cc < 0 || cc >= kNumControllers)
    return false;
  const uint32_t generation = mLearnGeneration.load(std::memory_order_relaxed);
  const int32_t param = mLearnParam.load(std::memory_order_relaxed);
  const uint8_t mode = mLearnMode.load(std::memory_order_relaxed);
  const size_t ucc = static_cast<size_t>(cc);
  if (generation != mSeenGeneration)
  {
    mSeen.fill(false);
    mSeenGeneration = generation;
  }
  if (mode != 0)
  {
    if (!mSeen[ucc])
    {
      mSeen[ucc] = true;
      mFirstValue[ucc] = value;
      return false;
    }
    if (std::fabs(value - mFirstValue[ucc]) < kLearnMoveThreshold)
      return false;
  }
  // The UI thread may have cancelled meanwhile: whoever takes the flag decides.
  if (!mLearnArmed.exchange(false))
    return false;
  if (!snapshot.holds(cc, param) && mLearned.Push({param, cc, generation}))
  {
    mPending = {param, cc, generation};
    mHasPending = true;
  }
  mChanged.store(true, std::memory_order_release);
  return true;
}

// ---- state chunk piece ----

CCBindings CCMap::actingBindings() const
{
  CCBindings acting = mBindings;
  const uint32_t generation = mLearnGeneration.load(std::memory_order_relaxed);
  mLearned.ForEachQueued([&](const LearnedBinding& learned) {
    if (learned.generation == generation)
      addLearned(acting, learned);
  });
  writeCutoffChannels(acting, cutoffChannels());
  return acting;
}

void CCMap::serialize(IByteChunk& chunk) const
{
  const CCBindings acting = actingBindings();
  const uint64_t ccCount = acting.size();
  chunk.Put(&ccCount);
  for (const auto& [cc, list] : acting)
  {
    chunk.Put(&cc);
    const uint64_t count = list.size();
    chunk.Put(&count);
    for (const CCBinding& binding : list)
    {
      chunk.Put(&binding.param);
      chunk.Put(&binding.cc);
      chunk.Put(&binding.min);
      chunk.Put(&binding.max);
      chunk.Put(&binding.channel);
    }
  }
}

int CCMap::readPiece(const IByteChunk& chunk, int pos, int32_t version, CCBindings& read)
{
  if (pos < 0)
    return -1;
  const bool withChannel = version >= kFirstVersionWithChannels;
  const uint64_t bindingBytes = withChannel ? 28 : 24;
  const uint64_t entryHeaderBytes = 12;
  const auto bytesLeft = [&](int at) { return static_cast<uint64_t>(chunk.Size() - at); };

  read.clear();
  uint64_t ccCount = 0;
  pos = chunk.Get(&ccCount, pos);
  if (pos < 0 || ccCount > bytesLeft(pos) / entryHeaderBytes)
    return -1;
  for (uint64_t entry = 0; entry < ccCount; ++entry)
  {
    int32_t cc = 0;
    uint64_t count = 0;
    if ((pos = chunk.Get(&cc, pos)) < 0 || (pos = chunk.Get(&count, pos)) < 0 || count > bytesLeft(pos) / bindingBytes)
      return -1;
    std::vector<CCBinding> list(static_cast<size_t>(count));
    for (CCBinding& binding : list)
    {
      pos = chunk.Get(&binding.param, pos);
      pos = chunk.Get(&binding.cc, pos);
      pos = chunk.Get(&binding.min, pos);
      pos = chunk.Get(&binding.max, pos);
      if (withChannel)
        pos = chunk.Get(&binding.channel, pos);
      // The counts were checked against the bytes left, so only a damaged value can fail here.
      if (pos < 0 || !isSoundBinding(binding))
        return -1;
    }
    read[cc] = std::move(list);
  }
  return pos;
}

int CCMap::unserialize(const IByteChunk& chunk, int pos, int32_t version)
{
  CCBindings read;
  pos = readPiece(chunk, pos, version, read);
  if (pos >= 0)
    replace(std::move(read));
  return pos;
}

} // namespace yarvo::midi_cc
