// Audio container: up to 16 channel pointers over owned storage, or a non-owning view of foreign
// channels. Resizing (owned buffers only) may allocate and belongs to setup code; views, spans and
// the arithmetic never allocate and are safe on the audio thread.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

class MultiChannelBuffer
{
public:
  static constexpr std::size_t kMaxChannels = 16;

  MultiChannelBuffer() = default;
  /// An owned buffer of channels x frames zeros.
  MultiChannelBuffer(std::size_t channels, std::size_t frames);
  /// A non-owning view of channels (at most 16) foreign pointers of frames samples each.
  static MultiChannelBuffer view(double* const* channels, std::size_t numChannels, std::size_t frames) noexcept;

  MultiChannelBuffer(const MultiChannelBuffer& other);
  MultiChannelBuffer& operator=(const MultiChannelBuffer& other);
  MultiChannelBuffer(MultiChannelBuffer&& other) noexcept;
  MultiChannelBuffer& operator=(MultiChannelBuffer&& other) noexcept;
  ~MultiChannelBuffer() = default;

  /// Owned buffers: channels (at most 16) x frames samples, channel i at i x frames. Allocates
  /// only when the storage must grow (by half its capacity or to the size needed). No-op on views.
  void resize(std::size_t channels, std::size_t frames);
  /// Owned buffers: makes room for channels x frames samples so later resizes within it never
  /// allocate.
  void reserve(std::size_t channels, std::size_t frames);

  /// A view of frames offset .. offset + count of every channel; count 0 means to the end.
  MultiChannelBuffer span(std::size_t offset, std::size_t count = 0) const noexcept;

  /// Copies the common channels and frames of other.
  void copyFrom(const MultiChannelBuffer& other) noexcept;
  /// Adds other over the common channels and frames.
  void addFrom(const MultiChannelBuffer& other) noexcept;
  /// Multiplies by other sample by sample over the common channels and frames.
  void multiplyBy(const MultiChannelBuffer& other) noexcept;
  /// Sets every sample to 0.
  void clear() noexcept;
  /// Exchanges everything with other.
  void swap(MultiChannelBuffer& other) noexcept;

  double* channel(std::size_t i) const noexcept { return mChannels[i]; }
  double* const* channels() const noexcept { return mChannels.data(); }
  std::size_t numChannels() const noexcept { return mNumChannels; }
  std::size_t numFrames() const noexcept { return mNumFrames; }
  bool isView() const noexcept { return mIsView; }

private:
  void pointAtStorage() noexcept;

  bool mIsView = false;
  std::vector<double> mStorage;
  std::array<double*, kMaxChannels> mChannels{};
  std::size_t mNumChannels = 0;
  std::size_t mNumFrames = 0;
};
