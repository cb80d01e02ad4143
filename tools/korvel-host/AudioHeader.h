// What an input audio file's own header says of its length, read from the bytes (WAV, RF64, AIFF
// and AIFF-C, FLAC): korvel-host compares it with the frames the file holds to say when a file is
// cut short. No size read is used past the file's length or multiplied. Also the second reader
// that counts an input's frames before the render reads it. Main thread.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <optional>

struct HeaderLength
{
  /// The frames the header counts; none where the format or header counts none (a FLAC file from a
  /// pipe, a WAV file from a streaming writer, a compressed WAV).
  std::optional<int64_t> frames;
  /// The bytes after the start of a WAV sound chunk whose size says 0 and that are no further
  /// chunks: sound its writer never counted in.
  int64_t uncountedBytes = 0;
};

/// Reads the header of the file open at fd, size bytes long (read with pread: the file position
/// stays).
HeaderLength readHeaderLength(int fd, int64_t size);

/// A reader of the audio file open at fd from its start, through a duplicate of fd (which shares
/// its position: the caller reads one at a time) that sf_close closes; null when libsndfile cannot
/// read the file.
SNDFILE* openFromStart(int fd, SF_INFO& info);
