// korvel-host's output WAV files: the samples are written into memory and the finished file
// replaces the target in one step, so that a render stopped half-way (killed, disk full, file-size
// limit) leaves an older file at the path whole. Main thread.
#pragma once

#include <sndfile.h>

#include <string>

class WavOutput
{
public:
  /// A 32-bit float WAV file of the given rate and channels, empty so far.
  WavOutput(int sampleRate, int channels);
  ~WavOutput();
  WavOutput(const WavOutput&) = delete;
  WavOutput& operator=(const WavOutput&) = delete;

  /// False when the writer could not be set up.
  bool ok() const { return mFile != nullptr; }
  /// Appends interleaved frames; false when not all were taken.
  bool write(const float* interleaved, sf_count_t frames);
  /// Completes the file and puts it at path (UTF-8) through a temporary file beside it and a
  /// rename; false, with the old file at path untouched, when any step fails.
  bool commit(const std::string& path);

private:
  static sf_count_t length(void* self);
  static sf_count_t seek(sf_count_t offset, int whence, void* self);
  static sf_count_t read(void* to, sf_count_t count, void* self);
  static sf_count_t writeBytes(const void* from, sf_count_t count, void* self);
  static sf_count_t tell(void* self);

  std::string mBytes;
  sf_count_t mPosition = 0;
  SNDFILE* mFile = nullptr;
};
