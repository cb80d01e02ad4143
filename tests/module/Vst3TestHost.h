// A small VST3 host for the tests: loads the built bundle's shared object through its exported
// entry points and supplies the host-side objects (streams, parameter changes, event lists, a
// component handler that records what it hears, a run loop the test fires by hand). The lists are
// preallocated so that a plug-in filling them inside process allocates nothing on our behalf.
#pragma once

#include "framework/vst3/Vst3ControllerAbi.h"
#include "framework/vst3/Vst3ProcessingAbi.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vst3test
{

/// Reference counting for objects the test owns on its stack.
template <class Base>
class Owned : public Base
{
public:
  vst3::Result queryInterface(const vst3::Uid iid, void** object) override
  {
    if (vst3::Unknown::kIid.Equals(iid) || Base::kIid.Equals(iid))
    {
      *object = this;
      return vst3::kOk;
    }
    *object = nullptr;
    return vst3::kNoInterface;
  }
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
};

class Module
{
public:
  static std::unique_ptr<Module> Load(const char* path, std::string& error);
  ~Module();
  vst3::PluginFactory2* Factory() const { return mFactory; }
  vst3::GetFactoryProc GetFactoryEntry() const { return mGetFactory; }

private:
  void* mHandle = nullptr;
  vst3::GetFactoryProc mGetFactory = nullptr;
  vst3::ModuleExitProc mExit = nullptr;
  vst3::PluginFactory2* mFactory = nullptr;
};

/// Bytes in memory. Reads may be cut into pieces of at most readPiece bytes, and reads fail once
/// failAfter bytes were read (both off by default).
class MemoryStream final : public Owned<vst3::Stream>
{
public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes)
    : bytes(std::move(bytes))
  {}
  vst3::Result read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
  vst3::Result write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
  vst3::Result seek(int64_t pos, int32_t mode, int64_t* result) override;
  vst3::Result tell(int64_t* pos) override;

  std::vector<uint8_t> bytes;
  size_t position = 0;
  int32_t readPiece = 0;
  int64_t failAfter = -1;
};

class Queue final : public Owned<vst3::ParamQueue>
{
public:
  vst3::ParamId getParameterId() override { return id; }
  int32_t getPointCount() override { return count; }
  vst3::Result getPoint(int32_t index, int32_t& offset, vst3::ParamNumber& value) override;
  vst3::Result addPoint(int32_t offset, vst3::ParamNumber value, int32_t& index) override;

  static constexpr int32_t kCapacity = 64;
  vst3::ParamId id = 0;
  int32_t count = 0;
  int32_t offsets[kCapacity] = {};
  double values[kCapacity] = {};
};

class Changes final : public Owned<vst3::ParamChanges>
{
public:
  int32_t getParameterCount() override { return count; }
  vst3::ParamQueue* getParameterData(int32_t index) override;
  vst3::ParamQueue* addParameterData(const vst3::ParamId& id, int32_t& index) override;
  /// Adds a point for id (test side).
  void Add(vst3::ParamId id, int32_t offset, double normalized);
  /// The last value written for id, or -1 when there is none.
  double Last(vst3::ParamId id) const;
  void Clear() { count = 0; }

  static constexpr int32_t kCapacity = 128;
  int32_t count = 0;
  Queue queues[kCapacity];
};

class Events final : public Owned<vst3::EventList>
{
public:
  int32_t getEventCount() override { return static_cast<int32_t>(list.size()); }
  vst3::Result getEvent(int32_t index, vst3::Event& e) override;
  vst3::Result addEvent(vst3::Event& e) override;
  void NoteOn(int32_t offset, int16_t pitch, float velocity);
  void NoteOff(int32_t offset, int16_t pitch);

  std::vector<vst3::Event> list;
};

/// Records what the plug-in tells the host on the UI thread, through both handler interfaces.
class Handler final : public vst3::ComponentHandler, public vst3::ComponentHandler2
{
public:
  vst3::Result queryInterface(const vst3::Uid iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  vst3::Result beginEdit(vst3::ParamId id) override;
  vst3::Result performEdit(vst3::ParamId id, vst3::ParamNumber value) override;
  vst3::Result endEdit(vst3::ParamId id) override;
  vst3::Result restartComponent(int32_t flags) override;
  vst3::Result setDirty(vst3::Bool8 state) override;
  vst3::Result requestOpenEditor(vst3::IdText name) override;
  vst3::Result startGroupEdit() override;
  vst3::Result finishGroupEdit() override;

  /// "begin ID", "perform ID", "end ID", "restart FLAGS", "dirty STATE", "open NAME", "group start",
  /// "group finish"
  std::vector<std::string> calls;
  /// Counts of the calls that begin with word.
  size_t Count(const std::string& word) const;
};

/// The host's run loop, offered through the host context and the editor's frame: it records the
/// timers and descriptors registered with it, and the test fires them. Its timer loop walks its
/// records as some real hosts' loops do: it calls a timer, then writes the record's last firing
/// time and steps on from it; unregisterTimer frees the record. A timer changed inside the timer
/// loop, or a descriptor inside the descriptor loop, is noted in faults (and, under
/// AddressSanitizer, a timer unregistered there is freed at once: the loop's write is reported).
class Context final : public Owned<vst3::RunLoop>
{
public:
  struct Timer
  {
    vst3::TimerHandler* handler;
    uint64_t ms;
    long lastFired = 0;
  };

  vst3::Result registerEventHandler(vst3::FdHandler* handler, int fd) override;
  vst3::Result unregisterEventHandler(vst3::FdHandler* handler) override;
  vst3::Result registerTimer(vst3::TimerHandler* handler, uint64_t ms) override;
  vst3::Result unregisterTimer(vst3::TimerHandler* handler) override;
  /// Runs every registered timer once.
  void Fire();
  /// Tells every registered descriptor's handler that it is readable.
  void ServeFds();

  std::list<Timer> timers;
  std::vector<std::pair<vst3::FdHandler*, int>> fds;
  /// What a plug-in did that this run loop cannot bear.
  std::vector<std::string> faults;

private:
  void NoteInside(bool inside, const char* what);

  std::vector<vst3::TimerHandler*> mDoomed; ///< unregistered inside the walk (outside a sanitizer build)
  long mClock = 0;
  bool mInTimers = false;
  bool mInFds = false;
};

/// The host window's side of an editor view; answers for the run loop as Linux hosts do.
class Frame final : public vst3::PlugFrame
{
public:
  explicit Frame(Context* runLoop)
    : mRunLoop(runLoop)
  {}
  vst3::Result queryInterface(const vst3::Uid iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  /// Records the request; unless it refuses, resizes the window (to no more than the largest
  /// size it takes) and tells the view through onSize.
  vst3::Result resizeView(vst3::PlugView* view, vst3::ViewRect* size) override;

  std::vector<vst3::ViewRect> resizes;
  bool refuse = false;
  int32_t largestWidth = INT32_MAX, largestHeight = INT32_MAX;

private:
  Context* mRunLoop;
};

/// One instance as a host drives it: component, processor and controller interfaces.
struct Instance
{
  static std::unique_ptr<Instance> Create(vst3::PluginFactory2& factory, Context* context, std::string& error);
  /// Takes over the one reference of a component made in this process and initialises it.
  static std::unique_ptr<Instance> Adopt(vst3::Component* component, Context* context, std::string& error);
  ~Instance();

  /// setupProcessing, setActive(true) and setProcessing(true).
  bool Start(double sampleRate, int32_t maxFrames, int32_t sampleSize = vst3::kSample32);
  void Stop();
  /// One stereo block of 32-bit samples.
  vst3::Result Process(const float* const* in, float** out, int32_t frames, Changes* changes, Events* events,
                       Changes* outChanges);
  /// The same with 64-bit samples.
  vst3::Result Process(const double* const* in, double** out, int32_t frames, Changes* changes);
  std::vector<uint8_t> SaveState();
  vst3::Result LoadState(const std::vector<uint8_t>& bytes);

  vst3::Component* component = nullptr;
  vst3::AudioProcessor* processor = nullptr;
  vst3::EditController* controller = nullptr;
  /// The output silence flags the plug-in left in the last Process (the next one starts from them,
  /// as a host that reuses its buses does).
  uint64_t lastSilenceFlags = 0;
  /// The process context Process passes, if any.
  vst3::TransportInfo* transport = nullptr;
};

/// One load as a host that shows editors does it: loads the module at path, shows an instance's
/// editor in a window on the X display (an Xlib Display*) for three run-loop ticks, closes it and
/// unloads the module. False, with the reason, when a step fails.
bool ShowEditorOnce(const char* path, void* x11Display, std::string& error);

} // namespace vst3test
