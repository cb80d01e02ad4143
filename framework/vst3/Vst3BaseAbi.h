// Our declarations of the VST3 binary interface, part 1: basic types, result codes, interface ids,
// the reference-counted root interface, the module's factory and the byte stream.
//
// Every interface is a C++ class of pure virtual functions with one vtable pointer; hosts call the
// functions through the vtable, so the declaration order below is the binary order and must never
// change. Interface ids are 16 bytes; on Linux hosts compare them as the four 32-bit words written
// out most significant byte first. Functions use the platform's default calling convention.
// Vst3AbiLayout.cpp checks sizes and offsets for x86-64 Linux.
#pragma once

#include <cstdint>
#include <cstring>

namespace vst3
{

using Result = int32_t;
using Bool8 = uint8_t;
using Utf16 = char16_t;
using Text128 = Utf16[128];
using IdText = const char*;
using ParamId = uint32_t;
using ParamNumber = double;

// Result codes as hosts on Linux read them.
inline constexpr Result kNoInterface = -1;
inline constexpr Result kOk = 0;
inline constexpr Result kTrue = 0;
inline constexpr Result kFalse = 1;
inline constexpr Result kBadArgument = 2;
inline constexpr Result kNotImplemented = 3;
inline constexpr Result kInternalError = 4;
inline constexpr Result kNotInitialised = 5;
inline constexpr Result kOutOfMemory = 6;

/// A 16-byte interface or class id.
using Uid = uint8_t[16];

/// The bytes of an id written as four 32-bit words, each most significant byte first.
struct UidBytes
{
  uint8_t bytes[16];

  static constexpr UidBytes FromWords(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
  {
    UidBytes u{};
    const uint32_t words[4] = {a, b, c, d};
    for (int w = 0; w < 4; ++w)
      for (int i = 0; i < 4; ++i)
        u.bytes[w * 4 + i] = static_cast<uint8_t>(words[w] >> (24 - 8 * i));
    return u;
  }
  bool Equals(const void* other) const { return other && std::memcmp(bytes, other, 16) == 0; }
  bool operator==(const UidBytes& o) const { return std::memcmp(bytes, o.bytes, 16) == 0; }
};

/// The root interface: every object a host holds answers these three.
class Unknown
{
public:
  virtual Result queryInterface(const Uid iid, void** object) = 0;
  virtual uint32_t addRef() = 0;
  virtual uint32_t release() = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

protected:
  ~Unknown() = default;
};

/// Initialise and terminate, shared by the component and the edit controller.
class Lifecycle : public Unknown
{
public:
  virtual Result initialize(Unknown* context) = 0;
  virtual Result terminate() = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

protected:
  ~Lifecycle() = default;
};

// ---- the factory ----

struct FactoryInfo
{
  char vendor[64];
  char url[256];
  char email[128];
  int32_t flags;
};
inline constexpr int32_t kFactoryUnicode = 1 << 4;

struct ClassInfo
{
  Uid classId;
  int32_t cardinality;
  char category[32];
  char name[64];
};
inline constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct ClassInfo2
{
  Uid classId;
  int32_t cardinality;
  char category[32];
  char name[64];
  uint32_t classFlags;
  char subCategories[128];
  char vendor[64];
  char version[64];
  char sdkVersion[64];
};
inline constexpr uint32_t kClassSimpleModeSupported = 1 << 1;

class PluginFactory : public Unknown
{
public:
  virtual Result getFactoryInfo(FactoryInfo* info) = 0;
  virtual int32_t countClasses() = 0;
  virtual Result getClassInfo(int32_t index, ClassInfo* info) = 0;
  virtual Result createInstance(IdText classId, IdText iid, void** object) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

protected:
  ~PluginFactory() = default;
};

class PluginFactory2 : public PluginFactory
{
public:
  virtual Result getClassInfo2(int32_t index, ClassInfo2* info) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

protected:
  ~PluginFactory2() = default;
};

// ---- byte stream (state) ----

enum StreamSeek : int32_t
{
  kSeekSet = 0,
  kSeekCurrent = 1,
  kSeekEnd = 2
};

class Stream : public Unknown
{
public:
  virtual Result read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
  virtual Result write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
  virtual Result seek(int64_t pos, int32_t mode, int64_t* result) = 0;
  virtual Result tell(int64_t* pos) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

protected:
  ~Stream() = default;
};

/// The entry point a module exports under the name GetPluginFactory.
using GetFactoryProc = PluginFactory* (*)();
/// Linux module entry and exit, exported as ModuleEntry and ModuleExit.
using ModuleEntryProc = bool (*)(void* moduleHandle);
using ModuleExitProc = bool (*)();

} // namespace vst3
