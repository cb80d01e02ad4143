// korvel-host's output audio files. The format follows the file name's extension (WAV and AIFF as
// 32-bit float, FLAC as 24-bit, Ogg as Vorbis). The samples go to the disk as they are written,
// into a temporary file in the target's folder (AtomicFileWriter: unnamed where the file system
// allows, ".korvel-host-PID-N.tmp" otherwise) that replaces the target in one step once complete:
// a render stopped half-way (killed, disk full, file-size limit) leaves an older file at the path
// whole. SIGINT and SIGTERM while an output is open remove its temporary file before they end the
// process; what a harder kill leaves, the next output written to that folder removes. Identical
// samples give identical files (no time stamp is written). Main thread.
#pragma once

#include "framework/os/AtomicFileWrite.h"

#include <sndfile.h>

#include <memory>
#include <string>

class AudioFileOutput
{
public:
  /// The libsndfile format for the file name's extension; 0 with a reason in error when
  /// korvel-host writes no such files.
  static int FormatForName(const std::string& path, std::string& error);
  /// True when a file could be put at path: its folder takes new files and path names no folder;
  /// else error says why (the system's reason).
  static bool CheckWritable(const std::string& path, std::string& error);

  /// An empty output file for path at the given rate and channels; null with a reason in error.
  static std::unique_ptr<AudioFileOutput> Create(const std::string& path, int sampleRate, int channels,
                                                 std::string& error);
  /// Discards the file unless it was committed.
  ~AudioFileOutput();
  AudioFileOutput(const AudioFileOutput&) = delete;
  AudioFileOutput& operator=(const AudioFileOutput&) = delete;

  /// Appends interleaved frames; false with the reason in error when not all were written.
  bool Write(const float* interleaved, sf_count_t frames, std::string& error);
  /// Completes the file and puts it at the path; false, with the old file at the path untouched
  /// and the reason in error, when any step fails.
  bool Commit(std::string& error);

private:
  AudioFileOutput() = default;
  void Discard();

  std::string mPath;
  AtomicFileWriter mWriter{".korvel-host-"};
  int mFormat = 0;
  int mSampleRate = 0;
  int mChannels = 0;
  SNDFILE* mFile = nullptr;
};
