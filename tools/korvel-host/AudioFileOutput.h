// korvel-host's output audio files. The format follows the file name's extension (WAV and AIFF as
// 32-bit float, FLAC as 24-bit, Ogg as Vorbis); a .wav file whose samples pass the 4 GiB that a
// RIFF header can count is written as RF64, and an AIFF file that long is refused before anything
// is written. The samples go to the disk as they are written, into a temporary file in the
// target's folder (AtomicFileWriter: unnamed where the file system allows, ".korvel-host-PID-N.tmp"
// otherwise) that replaces the target in one step once complete and read back whole: a render
// stopped half-way (killed, disk full, file-size limit) leaves an older file at the path whole.
// SIGINT, SIGTERM and SIGHUP while an output is open remove its temporary file before they end the
// process; what a harder kill leaves, the next output written to that folder removes. A symbolic
// link at the path is written through; other files than regular ones and write-protected files
// are refused (OutputFile.h). Identical samples give identical files (no time stamp is written).
// Main thread.
#pragma once

#include "OutputFile.h"
#include "framework/os/AtomicFileWrite.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>

class AudioFileOutput
{
public:
  /// The libsndfile format for the file name's extension; 0 with a reason in error when
  /// korvel-host writes no such files.
  static int FormatForName(const std::string& path, std::string& error);
  /// True when a file could be put at path (outputTarget in OutputFile.h); else error says why.
  static bool CheckWritable(const std::string& path, std::string& error);

  /// Whether a file of format (from FormatForName) holds frames of channels: a .wav file past the
  /// 32-bit sizes becomes RF64 (format changes), an AIFF file past them is refused with the formats
  /// that hold it named in error.
  static bool CheckLength(const std::string& path, int& format, int64_t frames, int channels, std::string& error);

  /// An empty output file for path at the given rate and channels that will hold frames (checked
  /// by CheckLength); null with a reason in error.
  static std::unique_ptr<AudioFileOutput> Create(const std::string& path, int sampleRate, int channels, int64_t frames,
                                                 std::string& error);
  /// Discards the file unless it was committed.
  ~AudioFileOutput();
  AudioFileOutput(const AudioFileOutput&) = delete;
  AudioFileOutput& operator=(const AudioFileOutput&) = delete;

  /// Appends interleaved frames; false with the reason in error when not all were written.
  bool Write(const float* interleaved, sf_count_t frames, std::string& error);
  /// Completes the file and puts it at the path once it reads back with every frame written;
  /// false, with the old file at the path untouched and the reason in error, when any step fails.
  bool Commit(std::string& error);

private:
  AudioFileOutput() = default;
  void Discard();

  std::string mPath;
  /// The most bytes of samples a RIFF or AIFF file counts in its 32-bit sizes, with room for the
  /// header.
  static constexpr int64_t kMax32BitDataBytes = 0xFFFFFFFFll - 4096;

  AtomicFileWriter mWriter{kHostTemporaryPrefix};
  sf_count_t mWritten = 0;
  int mFormat = 0;
  int mSampleRate = 0;
  int mChannels = 0;
  SNDFILE* mFile = nullptr;
};
