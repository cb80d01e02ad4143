// A read-only copy of constant data in which pages of equal content are one page of memory: a table
// that holds long runs of one value (a curve that has reached its limit) then takes the processor's
// caches once for the whole run, whichever of its pages a read lands on. Header only, so that the
// signal code can use it without linking the framework. Linux (memfd_create and mmap); call it
// while loading, not on the audio thread (it allocates and makes system calls).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace yarvo
{

/// The name of the copies' memory, as /proc/PID/maps shows it ("/memfd:" NAME " (deleted)").
inline constexpr const char* kSharedPagesName = "shared-pages";

/// What sharedPageCopy made: the copy (null where it made none), its pages and how many of them
/// differ (the pages of memory it takes).
struct SharedPageCopy
{
  const void* data = nullptr;
  std::size_t pages = 0;
  std::size_t distinctPages = 0;
};

/// A copy of the `bytes` bytes at data, read-only, with every set of equal pages mapped onto one
/// page; it lives until releaseSharedPageCopy. None where the system cannot make one (not Linux, a
/// size that is no whole number of pages, or a failed call): the caller reads its own data then.
/// The copy is compared with data before it is handed out.
inline SharedPageCopy sharedPageCopy(const void* data, std::size_t bytes) noexcept
{
#if defined(__linux__)
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0 || bytes == 0 || bytes % static_cast<std::size_t>(pageSize) != 0)
    return {};
  const auto page = static_cast<std::size_t>(pageSize);
  const auto* source = static_cast<const unsigned char*>(data);
  const std::size_t pages = bytes / page;
  // Each page's slot among the distinct pages, and the first page of each slot.
  const std::unique_ptr<std::size_t[]> slotOf(new (std::nothrow) std::size_t[pages]);
  const std::unique_ptr<std::size_t[]> firstOf(new (std::nothrow) std::size_t[pages]);
  if (!slotOf || !firstOf)
    return {};
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < pages; ++i)
  {
    std::size_t slot = 0;
    while (slot < distinct && std::memcmp(source + firstOf[slot] * page, source + i * page, page) != 0)
      ++slot;
    if (slot == distinct)
      firstOf[distinct++] = i;
    slotOf[i] = slot;
  }

  const int fd = memfd_create(kSharedPagesName, MFD_CLOEXEC);
  if (fd < 0)
    return {};
  bool written = ftruncate(fd, static_cast<off_t>(distinct * page)) == 0;
  for (std::size_t slot = 0; written && slot < distinct; ++slot)
    written =
        pwrite(fd, source + firstOf[slot] * page, page, static_cast<off_t>(slot * page)) == static_cast<ssize_t>(page);
  // The whole range is reserved first, then each page mapped into its place.
  void* reserved = written ? mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
  bool mapped = reserved != MAP_FAILED;
  auto* base = static_cast<unsigned char*>(reserved);
  for (std::size_t i = 0; mapped && i < pages; ++i)
    mapped = mmap(base + i * page, page, PROT_READ, MAP_SHARED | MAP_FIXED, fd, static_cast<off_t>(slotOf[i] * page)) ==
        base + i * page;
  close(fd); // the mappings keep the memory
  if (mapped && std::memcmp(base, source, bytes) == 0)
    return {base, pages, distinct};
  if (reserved != MAP_FAILED)
    munmap(reserved, bytes);
  return {};
#else
  (void)data;
  (void)bytes;
  return {};
#endif
}

/// Unmaps a copy that nothing reads any more; copy holds none afterwards.
inline void releaseSharedPageCopy(SharedPageCopy& copy) noexcept
{
#if defined(__linux__)
  if (copy.data != nullptr)
    munmap(const_cast<void*>(copy.data), copy.pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
#endif
  copy = {};
}

} // namespace yarvo
