// Setup code resizes; the audio thread takes views and spans and does the arithmetic.
#include "dsp/MultiChannelBuffer.h"

#include <algorithm>
#include <utility>

// The owned buffer starts as channels x frames zeros, with channel pointers set by resize.
MultiChannelBuffer::MultiChannelBuffer(std::size_t channels, std::size_t frames) { resize(channels, frames); }

MultiChannelBuffer MultiChannelBuffer::view(double* const* channels, std::size_t numChannels,
                                            std::size_t frames) noexcept
{
  MultiChannelBuffer v;
  // The result owns no storage, so resize and reserve leave it alone and its pointers stay those
  // given; channels beyond 16 are dropped, and the caller keeps the foreign memory alive for as
  // long as the view is used.
  v.mIsView = true;
  v.mNumChannels = std::min(numChannels, kMaxChannels);
  v.mNumFrames = frames;
  for (std::size_t c = 0; c < v.mNumChannels; ++c)
    v.mChannels[c] = channels[c];
  return v;
}

MultiChannelBuffer::MultiChannelBuffer(const MultiChannelBuffer& other)
  : mIsView(other.mIsView),
    mStorage(other.mStorage),
    mChannels(other.mChannels),
    mNumChannels(other.mNumChannels),
    mNumFrames(other.mNumFrames)
{
  // The copied pointers still aim into other's storage, so an owned copy re-points them at its own
  // copied samples; a view keeps the foreign pointers unchanged.
  if (!mIsView)
    pointAtStorage();
}

MultiChannelBuffer& MultiChannelBuffer::operator=(const MultiChannelBuffer& other)
{
  if (this != &other)
  {
    // The copy is built first, so if it throws while allocating, this buffer is left untouched.
    MultiChannelBuffer copy(other);
    swap(copy);
  }
  return *this;
}

// Swapping with a default buffer leaves other empty: owned, zero channels, zero frames.
MultiChannelBuffer::MultiChannelBuffer(MultiChannelBuffer&& other) noexcept { swap(other); }

MultiChannelBuffer& MultiChannelBuffer::operator=(MultiChannelBuffer&& other) noexcept
{
  if (this != &other)
  {
    MultiChannelBuffer moved(std::move(other));
    swap(moved);
  }
  return *this;
}

void MultiChannelBuffer::pointAtStorage() noexcept
{
  // Slots past mNumChannels become null, so channel(i) for an unused channel gives nullptr rather
  // than a stale pointer.
  mChannels.fill(nullptr);
  for (std::size_t c = 0; c < mNumChannels; ++c)
    mChannels[c] = mStorage.data() + c * mNumFrames;
}

void MultiChannelBuffer::reserve(std::size_t channels, std::size_t frames)
{
  if (mIsView)
    return;
  mStorage.reserve(std::min(channels, kMaxChannels) * frames);
  // Reserving can move the storage, so the channel pointers must be re-aimed even though the sizes
  // did not change.
  pointAtStorage();
}

void MultiChannelBuffer::resize(std::size_t channels, std::size_t frames)
{
  if (mIsView)
    return;
  mNumChannels = std::min(channels, kMaxChannels);
  mNumFrames = frames;
  const std::size_t needed = mNumChannels * mNumFrames;
  if (needed > mStorage.capacity())
    mStorage.reserve(std::max(needed, mStorage.capacity() + mStorage.capacity() / 2));
  mStorage.resize(needed);
  pointAtStorage();
}

MultiChannelBuffer MultiChannelBuffer::span(std::size_t offset, std::size_t count) const noexcept
{
  MultiChannelBuffer v;
  v.mIsView = true;
  v.mNumChannels = mNumChannels;
  offset = std::min(offset, mNumFrames);
  const std::size_t rest = mNumFrames - offset;
  // Frames past the end are clipped: with 512 frames, offset 500 and count 64 give 12 frames, and
  // any offset at or past 512 gives 0.
  v.mNumFrames = count == 0 ? rest : std::min(count, rest);
  for (std::size_t c = 0; c < mNumChannels; ++c)
    v.mChannels[c] = mChannels[c] + offset;
  return v;
}

void MultiChannelBuffer::copyFrom(const MultiChannelBuffer& other) noexcept
{
  const std::size_t channels = std::min(mNumChannels, other.mNumChannels);
  const std::size_t frames = std::min(mNumFrames, other.mNumFrames);
  // Works on views and owned buffers alike, touching only the overlap of both shapes.
  for (std::size_t c = 0; c < channels; ++c)
    std::copy_n(other.mChannels[c], frames, mChannels[c]);
}

void MultiChannelBuffer::addFrom(const MultiChannelBuffer& other) noexcept
{
  const std::size_t channels = std::min(mNumChannels, other.mNumChannels);
  const std::size_t frames = std::min(mNumFrames, other.mNumFrames);
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < frames; ++i)
      mChannels[c][i] += other.mChannels[c][i];
}

void MultiChannelBuffer::multiplyBy(const MultiChannelBuffer& other) noexcept
{
  const std::size_t channels = std::min(mNumChannels, other.mNumChannels);
  const std::size_t frames = std::min(mNumFrames, other.mNumFrames);
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < frames; ++i)
      mChannels[c][i] *= other.mChannels[c][i];
}

void MultiChannelBuffer::clear() noexcept
{
  for (std::size_t c = 0; c < mNumChannels; ++c)
    std::fill_n(mChannels[c], mNumFrames, 0.0);
}

void MultiChannelBuffer::swap(MultiChannelBuffer& other) noexcept
{
  std::swap(mIsView, other.mIsView);
  // Vector swap exchanges the buffers without moving the samples, so each side's channel pointers
  // stay valid after the pointer arrays are swapped too.
  mStorage.swap(other.mStorage);
  std::swap(mChannels, other.mChannels);
  std::swap(mNumChannels, other.mNumChannels);
  std::swap(mNumFrames, other.mNumFrames);
}
