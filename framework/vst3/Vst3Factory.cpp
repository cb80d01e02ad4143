// See Vst3Factory.h.
#include "framework/vst3/Vst3Factory.h"

#include "framework/vst3/Vst3PluginWrapper.h"

#include <cstring>

// Builds the id from FromWords, then overwrites bytes 0 to 7: word a low byte first, then the
// upper half of b and then its lower half, each low byte first; bytes 8 to 15 stay as FromWords
// laid them. For example, a = 0x11223344 and b = 0xAABBCCDD give 44 33 22 11 BB AA DD CC.
vst3::UidBytes Vst3ComClassId(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
  vst3::UidBytes id = vst3::UidBytes::FromWords(a, b, c, d);
  const uint8_t first[8] = {static_cast<uint8_t>(a),       static_cast<uint8_t>(a >> 8),  static_cast<uint8_t>(a >> 16),
                            static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 24),
                            static_cast<uint8_t>(b),       static_cast<uint8_t>(b >> 8)};
  std::memcpy(id.bytes, first, sizeof(first));
  return id;
}

Vst3Factory::Vst3Factory(const vst3::FactoryInfo& factoryInfo, const vst3::ClassInfo2& classInfo, CreateFunc create)
  : mFactoryInfo(factoryInfo),
    mClassInfo(classInfo),
    mCreate(create)
{}

vst3::Result Vst3Factory::queryInterface(const vst3::Uid iid, void** object)
{
  if (!object)
    return vst3::kBadArgument;
  if (vst3::Unknown::kIid.Equals(iid) || vst3::PluginFactory::kIid.Equals(iid) ||
      vst3::PluginFactory2::kIid.Equals(iid))
  {
    *object = this;
    addRef();
    return vst3::kOk;
  }
  *object = nullptr;
  return vst3::kNoInterface;
}

uint32_t Vst3Factory::addRef() { return mRefs.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3Factory::release()
{
  // The factory lives as long as the module; a release past zero is the host's miscount.
  uint32_t refs = mRefs.load(std::memory_order_relaxed);
  // Decrements only while the count is above zero, so a surplus release leaves it at 0 instead of
  // wrapping; a failed compare_exchange_weak reloads refs and tries again. The factory is never
  // deleted here.
  while (refs > 0 && !mRefs.compare_exchange_weak(refs, refs - 1, std::memory_order_acq_rel))
  {}
  return refs > 0 ? refs - 1 : 0;
}

vst3::Result Vst3Factory::getFactoryInfo(vst3::FactoryInfo* info)
{
  if (!info)
    return vst3::kBadArgument;
  *info = mFactoryInfo;
  return vst3::kOk;
}

int32_t Vst3Factory::countClasses() { return 1; }

vst3::Result Vst3Factory::getClassInfo(int32_t index, vst3::ClassInfo* info)
{
  // Index 0 is the only class; any other index or a null info fails.
  if (index != 0 || !info)
    return vst3::kBadArgument;
  // ClassInfo gets only the fields it shares with the stored ClassInfo2.
  std::memcpy(info->classId, mClassInfo.classId, sizeof(info->classId));
  info->cardinality = mClassInfo.cardinality;
  std::memcpy(info->category, mClassInfo.category, sizeof(info->category));
  std::memcpy(info->name, mClassInfo.name, sizeof(info->name));
  return vst3::kOk;
}

vst3::Result Vst3Factory::getClassInfo2(int32_t index, vst3::ClassInfo2* info)
{
  if (index != 0 || !info)
    return vst3::kBadArgument;
  *info = mClassInfo;
  return vst3::kOk;
}

vst3::Result Vst3Factory::createInstance(vst3::IdText classId, vst3::IdText iid, void** object)
{
  if (!object)
    return vst3::kBadArgument;
  *object = nullptr;
  // A class id other than ours gives kFalse and a null object.
  if (!classId || !iid || std::memcmp(classId, mClassInfo.classId, sizeof(mClassInfo.classId)) != 0)
    return vst3::kFalse;
  try
  {
    Vst3PluginWrapper* wrapper = nullptr;
    {
      // The lock covers only mCreate and the wrapper's construction; the interface query runs
      // outside it.
      std::lock_guard<std::mutex> lock(mCreationLock);
      wrapper = new Vst3PluginWrapper(mCreate());
    }
    const vst3::Result result = wrapper->queryInterface(reinterpret_cast<const uint8_t*>(iid), object);
    wrapper->release(); // the creator's reference: the object lives on only if the host holds it
    return result;
  }
  catch (...)
  {
    // An exception from mCreate or new lands here with *object still null.
    return vst3::kOutOfMemory; // nothing may unwind into the host
  }
}
