// An immutable object handed by pointer from one writer thread to one reader thread (for example a
// lookup table the UI thread builds and the audio thread reads). The writer publishes a new object
// and retires the one before; the reader announces the object it holds in a hazard slot, so the
// writer frees a retired object only once the reader has let go of it. The reader never waits for
// the writer and never frees anything.
// Threads: publish, freeRetired, current and the destructor on the writer thread; acquire and
// release on the one reader thread, always in pairs. acquire and release never lock or allocate
// (acquire tries again only when a publish lands between its two loads); publish allocates and
// frees.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

template <class T>
class HazardPointer
{
public:
  HazardPointer() = default;
  /// The reader must hold no object any more.
  ~HazardPointer()
  {
    delete mCurrent.load(std::memory_order_relaxed);
    for (const T* retired : mRetired)
      delete retired;
  }
  HazardPointer(const HazardPointer&) = delete;
  HazardPointer& operator=(const HazardPointer&) = delete;

  /// Writer: fresh (owned from now on) becomes the object acquire returns; the one before is
  /// retired, and every retired object the reader does not hold is freed.
  void publish(std::unique_ptr<const T> fresh)
  {
    if (const T* old = mCurrent.exchange(fresh.release()))
      mRetired.push_back(old);
    freeRetired();
  }

  /// Writer: frees the retired objects the reader does not hold.
  void freeRetired()
  {
    const T* held = mHeld.load();
    std::erase_if(mRetired, [&](const T* retired) {
      if (retired == held)
        return false;
      delete retired;
      return true;
    });
  }

  /// Writer: the object published last, null before the first publish.
  const T* current() const { return mCurrent.load(std::memory_order_relaxed); }
  /// Writer: how many retired objects wait to be freed.
  size_t retiredCount() const { return mRetired.size(); }

  /// Reader: the object published last, valid until release whatever the writer publishes
  /// meanwhile.
  const T* acquire()
  {
    // Announce the object, then check it is still the current one: an object retired after the
    // check is seen as held by freeRetired.
    const T* object = mCurrent.load();
    for (;;)
    {
      mHeld.store(object);
      const T* again = mCurrent.load();
      if (again == object)
        return object;
      object = again;
    }
  }
  /// Reader: lets go of the object acquire returned.
  void release() { mHeld.store(nullptr, std::memory_order_release); }

private:
  std::atomic<const T*> mCurrent{nullptr};
  std::atomic<const T*> mHeld{nullptr};
  std::vector<const T*> mRetired; // writer only
};
