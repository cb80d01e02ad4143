// Counts what the audio thread must never do. Test programs that link RealTimeProbe.cpp have their
// global allocation functions and the pthread lock calls replaced by counting ones (code in a
// module loaded with dlopen binds to them too); a probe counts on its own thread while it lives.
#pragma once

class RealTimeProbe
{
public:
  RealTimeProbe();
  ~RealTimeProbe();
  RealTimeProbe(const RealTimeProbe&) = delete;
  RealTimeProbe& operator=(const RealTimeProbe&) = delete;

  /// Calls of operator new (every form) on this thread since the probe was made.
  long Allocations() const;
  /// Mutex and read-write lock acquisitions (blocking or not) on this thread since then.
  long Locks() const;
};
