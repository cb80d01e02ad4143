// The files korvel-host reads (the input audio, event, state and preset files) are opened without
// ever blocking: a FIFO with no writer or a device is refused as no regular file instead of
// waiting on it. Main thread.
#pragma once

#include <cstdint>
#include <string>

/// A regular file open for reading, closed at the end of the scope.
class InputFile
{
public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Opens path for reading; false with the reason in reason (the system's, or "not a regular
  /// file ...") when it cannot be opened or is no regular file.
  bool Open(const std::string& path, std::string& reason);
  int Fd() const { return mFd; }
  /// The file's length when it was opened.
  int64_t Size() const { return mSize; }
  /// Hands the descriptor to the caller, who closes it.
  int Release();

private:
  int mFd = -1;
  int64_t mSize = 0;
};
