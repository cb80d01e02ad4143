// See Vst3TestHost.h.
#include "tests/module/Vst3TestHost.h"

#include "tests/module/SanitizerFreesRecords.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <utility>

namespace vst3test
{

// Opens the library with all symbols resolved up front and kept out of the global namespace, then
// runs ModuleEntry with the handle. On any failure it returns nullptr, and the partly filled
// Module's destructor undoes whatever was already set up.
std::unique_ptr<Module> Module::Load(const char* path, std::string& error)
{
  auto module = std::unique_ptr<Module>(new Module);
  module->mHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module->mHandle)
  {
    error = dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<vst3::ModuleEntryProc>(dlsym(module->mHandle, "ModuleEntry"));
  module->mExit = reinterpret_cast<vst3::ModuleExitProc>(dlsym(module->mHandle, "ModuleExit"));
  module->mGetFactory = reinterpret_cast<vst3::GetFactoryProc>(dlsym(module->mHandle, "GetPluginFactory"));
  // The three symbols are all checked before ModuleEntry is called, so entry runs only once the
  // module has its exit and factory functions.
  if (!entry || !module->mExit || !module->mGetFactory || !entry(module->mHandle))
  {
    error = "missing or failing entry points";
    return nullptr;
  }
  vst3::PluginFactory* factory = module->mGetFactory();
  void* factory2 = nullptr;
  // The host needs the PluginFactory2 interface. The returned pointer carries its own reference,
  // which is why the plain factory reference is dropped just after.
  if (!factory || factory->queryInterface(vst3::PluginFactory2::kIid.bytes, &factory2) != vst3::kOk)
  {
    error = "no factory";
    return nullptr;
  }
  factory->release();
  module->mFactory = static_cast<vst3::PluginFactory2*>(factory2);
  return module;
}

// Teardown runs in reverse order: the factory reference goes first, then ModuleExit, then dlclose,
// because the factory's code lives inside the library.
Module::~Module()
{
  if (mFactory)
    mFactory->release();
  if (mExit)
    mExit();
  if (mHandle)
    dlclose(mHandle);
}

// ---- stream ----

vst3::Result MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
  // failAfter makes a read fail once the position has reached it, so tests can break a stream
  // partway through. A negative value turns this off.
  if (failAfter >= 0 && static_cast<int64_t>(position) >= failAfter)
    return vst3::kInternalError;
  // Clamps the request to the bytes that are left. A position past the end counts as zero bytes
  // left: with size 10 and position 12, min gives 10, so n is 0 and the call still returns kOk.
  size_t n = std::min(static_cast<size_t>(std::max(numBytes, 0)), bytes.size() - std::min(position, bytes.size()));
  // readPiece caps each call to simulate short reads. With numBytes 8 and readPiece 3, only 3
  // bytes come back, and the caller must loop.
  if (readPiece > 0)
    n = std::min(n, static_cast<size_t>(readPiece));
  if (n)
    std::memcpy(buffer, bytes.data() + position, n);
  position += n;
  if (numBytesRead)
    *numBytesRead = static_cast<int32_t>(n);
  return vst3::kOk;
}

vst3::Result MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
  if (numBytes < 0)
    return vst3::kBadArgument;
  const auto* p = static_cast<const uint8_t*>(buffer);
  // Grows the buffer to cover the write. A write after seeking past the end leaves a zero-filled
  // gap: with size 4, position 6 and 2 bytes written, the size becomes 8 and bytes 4 and 5 are
  // zero.
  bytes.resize(std::max(bytes.size(), position + static_cast<size_t>(numBytes)));
  std::copy(p, p + numBytes, bytes.begin() + static_cast<std::ptrdiff_t>(position));
  position += static_cast<size_t>(numBytes);
  if (numBytesWritten)
    *numBytesWritten = numBytes;
  return vst3::kOk;
}

vst3::Result MemoryStream::seek(int64_t pos, int32_t mode, int64_t* result)
{
  // Any mode other than kSeekSet or kSeekCurrent counts from the end. The result may lie past the
  // end; only negative targets are rejected.
  const int64_t base = mode == vst3::kSeekSet
      ? 0
      : (mode == vst3::kSeekCurrent ? static_cast<int64_t>(position) : static_cast<int64_t>(bytes.size()));
  if (base + pos < 0)
    return vst3::kBadArgument;
  position = static_cast<size_t>(base + pos);
  if (result)
    *result = static_cast<int64_t>(position);
  return vst3::kOk;
}

vst3::Result MemoryStream::tell(int64_t* pos)
{
  if (pos)
    *pos = static_cast<int64_t>(position);
  return vst3::kOk;
}

// ---- parameter changes and events ----

vst3::Result Queue::getPoint(int32_t index, int32_t& offset, vst3::ParamNumber& value)
{
  // Only the first count slots hold points; the fixed arrays may hold stale data beyond that.
  if (index < 0 || index >= count)
    return vst3::kBadArgument;
  offset = offsets[index];
  value = values[index];
  return vst3::kOk;
}

vst3::Result Queue::addPoint(int32_t offset, vst3::ParamNumber value, int32_t& index)
{
  // The queue has a fixed capacity, so a full queue reports kOutOfMemory instead of growing.
  if (count >= kCapacity)
    return vst3::kOutOfMemory;
  offsets[count] = offset;
  values[count] = value;
  index = count++;
  return vst3::kOk;
}

vst3::ParamQueue* Changes::getParameterData(int32_t index)
{
  return index >= 0 && index < count ? &queues[index] : nullptr;
}

vst3::ParamQueue* Changes::addParameterData(const vst3::ParamId& id, int32_t& index)
{
  // A repeated id returns the existing queue and its index, so all points for one parameter land
  // in a single queue.
  for (int32_t i = 0; i < count; ++i)
    if (queues[i].id == id)
    {
      index = i;
      return &queues[i];
    }
  if (count >= kCapacity)
    return nullptr;
  // A reused slot is reset to zero points, so values left over from an earlier use of the slot are
  // not read back.
  queues[count].id = id;
  queues[count].count = 0;
  index = count++;
  return &queues[index];
}

// Points are dropped without notice when the changes list is full. index is only an out-parameter,
// reused for the point's position.
void Changes::Add(vst3::ParamId id, int32_t offset, double normalized)
{
  int32_t index = 0;
  if (vst3::ParamQueue* queue = addParameterData(id, index))
    queue->addPoint(offset, normalized, index);
}

// Returns the newest point of the first non-empty queue with this id, or -1.0 when there is none.
double Changes::Last(vst3::ParamId id) const
{
  for (int32_t i = 0; i < count; ++i)
    if (queues[i].id == id && queues[i].count > 0)
      return queues[i].values[queues[i].count - 1];
  return -1.0;
}

vst3::Result Events::getEvent(int32_t index, vst3::Event& e)
{
  if (index < 0 || index >= getEventCount())
    return vst3::kBadArgument;
  e = list[static_cast<size_t>(index)];
  return vst3::kOk;
}

vst3::Result Events::addEvent(vst3::Event& e)
{
  list.push_back(e);
  return vst3::kOk;
}

void Events::NoteOn(int32_t offset, int16_t pitch, float velocity)
{
  // Value-initialised so that fields not set here, such as bus index and flags, are zero.
  vst3::Event e{};
  e.sampleOffset = offset;
  e.type = vst3::kEventNoteOn;
  e.noteOn.pitch = pitch;
  e.noteOn.velocity = velocity;
  // A noteId of -1 leaves the note identified by pitch alone.
  e.noteOn.noteId = -1;
  list.push_back(e);
}

void Events::NoteOff(int32_t offset, int16_t pitch)
{
  vst3::Event e{};
  e.sampleOffset = offset;
  e.type = vst3::kEventNoteOff;
  e.noteOff.pitch = pitch;
  e.noteOff.noteId = -1;
  list.push_back(e);
}

// ---- handler and run loop ----

vst3::Result Handler::queryInterface(const vst3::Uid iid, void** object)
{
  // Unknown and ComponentHandler both map to the ComponentHandler base. ComponentHandler2 gets its
  // own cast because, with multiple inheritance, that base sits at a different address within this
  // object.
  if (vst3::Unknown::kIid.Equals(iid) || vst3::ComponentHandler::kIid.Equals(iid))
    *object = static_cast<vst3::ComponentHandler*>(this);
  else if (vst3::ComponentHandler2::kIid.Equals(iid))
    *object = static_cast<vst3::ComponentHandler2*>(this);
  else
  {
    *object = nullptr;
    return vst3::kNoInterface;
  }
  return vst3::kOk;
}

vst3::Result Handler::setDirty(vst3::Bool8 state)
{
  // Each callback appends one text record, so tests can check both the order of calls and how many
  // there were.
  calls.push_back("dirty " + std::to_string(state));
  return vst3::kOk;
}

vst3::Result Handler::requestOpenEditor(vst3::IdText name)
{
  calls.push_back(std::string("open ") + (name ? name : ""));
  return vst3::kOk;
}

vst3::Result Handler::startGroupEdit()
{
  calls.push_back("group start");
  return vst3::kOk;
}

vst3::Result Handler::finishGroupEdit()
{
  calls.push_back("group finish");
  return vst3::kOk;
}

size_t Handler::Count(const std::string& word) const
{
  // rfind with position 0 is a prefix test. "begin" matches "begin 5", and "group" matches both
  // "group start" and "group finish".
  return static_cast<size_t>(
      std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(word, 0) == 0; }));
}

vst3::Result Handler::beginEdit(vst3::ParamId id)
{
  calls.push_back("begin " + std::to_string(id));
  return vst3::kOk;
}

vst3::Result Handler::performEdit(vst3::ParamId id, vst3::ParamNumber)
{
  calls.push_back("perform " + std::to_string(id));
  return vst3::kOk;
}

vst3::Result Handler::endEdit(vst3::ParamId id)
{
  calls.push_back("end " + std::to_string(id));
  return vst3::kOk;
}

vst3::Result Handler::restartComponent(int32_t flags)
{
  calls.push_back("restart " + std::to_string(flags));
  return vst3::kOk;
}

// Records a fault when the run loop is changed from inside one of its own callbacks.
void Context::NoteInside(bool inside, const char* what)
{
  if (inside)
    faults.emplace_back(what);
}

vst3::Result Context::registerEventHandler(vst3::FdHandler* handler, int fd)
{
  NoteInside(mInFds, "a descriptor registered inside onFDIsSet");
  fds.emplace_back(handler, fd);
  return vst3::kOk;
}

vst3::Result Context::unregisterEventHandler(vst3::FdHandler* handler)
{
  NoteInside(mInFds, "a descriptor unregistered inside onFDIsSet");
  std::erase_if(fds, [&](const auto& entry) { return entry.first == handler; });
  return vst3::kOk;
}

vst3::Result Context::registerTimer(vst3::TimerHandler* handler, uint64_t ms)
{
  NoteInside(mInTimers, "a timer registered inside onTimer");
  timers.push_back({handler, ms});
  return vst3::kOk;
}

vst3::Result Context::unregisterTimer(vst3::TimerHandler* handler)
{
  NoteInside(mInTimers, "a timer unregistered inside onTimer");
#ifndef KORVEL_TEST_FREES_RECORDS
  // Removing a timer while Fire is walking the list would disturb the iteration, so the handler is
  // queued in mDoomed and erased after the pass. When KORVEL_TEST_FREES_RECORDS is defined, this
  // deferral is compiled out and the record is erased at once.
  if (mInTimers)
  {
    mDoomed.push_back(handler);
    return vst3::kOk;
  }
#endif
  std::erase_if(timers, [&](const Timer& timer) { return timer.handler == handler; });
  return vst3::kOk;
}

void Context::Fire()
{
  mInTimers = true;
  // Each timer gets one onTimer call per pass. lastFired takes a value from a counter that rises
  // once per call, so tests can read the firing order.
  for (auto it = timers.begin(); it != timers.end(); ++it)
  {
    it->handler->onTimer();
    it->lastFired = ++mClock;
  }
  mInTimers = false;
  // exchange empties mDoomed before the deferred removals run, so the next pass starts with an
  // empty list.
  for (vst3::TimerHandler* handler : std::exchange(mDoomed, {}))
    std::erase_if(timers, [&](const Timer& timer) { return timer.handler == handler; });
}

void Context::ServeFds()
{
  mInFds = true;
  // Walks a copy of the list, so a callback that changes fds does not disturb this pass.
  for (const auto& [handler, fd] : std::vector(fds))
    handler->onFDIsSet(fd);
  mInFds = false;
}

vst3::Result Frame::queryInterface(const vst3::Uid iid, void** object)
{
  *object = nullptr;
  // The run loop is only offered when the frame was given one; without it the plug-in sees
  // kNoInterface.
  if (vst3::Unknown::kIid.Equals(iid) || vst3::PlugFrame::kIid.Equals(iid))
    *object = this;
  else if (vst3::RunLoop::kIid.Equals(iid) && mRunLoop)
    *object = static_cast<vst3::RunLoop*>(mRunLoop);
  return *object ? vst3::kOk : vst3::kNoInterface;
}

vst3::Result Frame::resizeView(vst3::PlugView* view, vst3::ViewRect* size)
{
  // Every request is logged, including refused ones.
  resizes.push_back(*size);
  if (refuse)
    return vst3::kFalse;
  vst3::ViewRect given = *size;
  // Keeps the origin and clamps the size. With left 0, right 1500 and largestWidth 1200, right
  // becomes 1200 before onSize is called.
  given.right = given.left + std::min(given.right - given.left, largestWidth);
  given.bottom = given.top + std::min(given.bottom - given.top, largestHeight);
  return view->onSize(&given) == vst3::kOk ? vst3::kOk : vst3::kFalse;
}

// ---- instance ----

std::unique_ptr<Instance> Instance::Create(vst3::PluginFactory2& factory, Context* context, std::string& error)
{
  // Only the factory's first class, index 0, is ever instantiated.
  vst3::ClassInfo2 info{};
  if (factory.getClassInfo2(0, &info) != vst3::kOk)
  {
    error = "no class";
    return nullptr;
  }
  void* object = nullptr;
  if (factory.createInstance(reinterpret_cast<const char*>(info.classId),
                             reinterpret_cast<const char*>(vst3::Component::kIid.bytes), &object) != vst3::kOk ||
      !object)
  {
    error = "createInstance failed";
    return nullptr;
  }
  return Adopt(static_cast<vst3::Component*>(object), context, error);
}

std::unique_ptr<Instance> Instance::Adopt(vst3::Component* component, Context* context, std::string& error)
{
  auto instance = std::make_unique<Instance>();
  instance->component = component;
  void* processor = nullptr;
  void* controller = nullptr;
  // The processor and the controller are both taken from the component object itself, so this host
  // only accepts a single-object plug-in.
  instance->component->queryInterface(vst3::AudioProcessor::kIid.bytes, &processor);
  instance->component->queryInterface(vst3::EditController::kIid.bytes, &controller);
  instance->processor = static_cast<vst3::AudioProcessor*>(processor);
  instance->controller = static_cast<vst3::EditController*>(controller);
  if (!instance->processor || !instance->controller || instance->component->initialize(context) != vst3::kOk)
  {
    error = "missing interfaces or initialize failed";
    return nullptr;
  }
  return instance;
}

// terminate runs before any reference is dropped, and the component's own reference goes last.
Instance::~Instance()
{
  if (component)
    component->terminate();
  if (controller)
    controller->release();
  if (processor)
    processor->release();
  if (component)
    component->release();
}

bool Instance::Start(double sampleRate, int32_t maxFrames, int32_t sampleSize)
{
  vst3::ProcessSetup setup{0, sampleSize, maxFrames, sampleRate};
  // The && chain stops at the first failure, so a plug-in whose setup fails is never activated.
  return processor->setupProcessing(setup) == vst3::kOk && component->setActive(1) == vst3::kOk &&
      processor->setProcessing(1) == vst3::kOk;
}

// Reverses Start: processing stops before the component is deactivated.
void Instance::Stop()
{
  processor->setProcessing(0);
  component->setActive(0);
}

namespace
{
template <class T>
vst3::Result processBlock(vst3::AudioProcessor& processor, const T* const* in, T** out, int32_t frames,
                          Changes* changes, Events* events, Changes* outChanges, vst3::TransportInfo* transport,
                          uint64_t& silenceFlags)
{
  // The sample width is picked from T, which selects both the channel field and
  // symbolicSampleSize.
  constexpr bool wide = sizeof(T) == sizeof(double);
  vst3::AudioBuffers inputs{};
  vst3::AudioBuffers outputs{};
  // Always one stereo bus in and one out; the caller's channel arrays must hold two pointers each.
  inputs.numChannels = outputs.numChannels = 2;
  outputs.silenceFlags = silenceFlags; // the host's buses, reused from call to call
  if constexpr (wide)
  {
    // AudioBuffers stores non-const channel pointers, so the const input has to be cast away here.
    inputs.channels64 = const_cast<double**>(in);
    outputs.channels64 = out;
  }
  else
  {
    inputs.channels32 = const_cast<float**>(in);
    outputs.channels32 = out;
  }
  vst3::ProcessData data{};
  data.symbolicSampleSize = wide ? vst3::kSample64 : vst3::kSample32;
  data.numSamples = frames;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.inputParameterChanges = changes;
  data.outputParameterChanges = outChanges;
  data.inputEvents = events;
  data.processContext = transport;
  const vst3::Result result = processor.process(data);
  // The plug-in's silence flags are written back so the next block starts from them.
  silenceFlags = outputs.silenceFlags;
  return result;
}
} // namespace

vst3::Result Instance::Process(const float* const* in, float** out, int32_t frames, Changes* changes, Events* events,
                               Changes* outChanges)
{
  return processBlock(*processor, in, out, frames, changes, events, outChanges, transport, lastSilenceFlags);
}

vst3::Result Instance::Process(const double* const* in, double** out, int32_t frames, Changes* changes)
{
  // The 64-bit path sends no events and collects no output parameter changes.
  return processBlock(*processor, in, out, frames, changes, nullptr, nullptr, transport, lastSilenceFlags);
}

std::vector<uint8_t> Instance::SaveState()
{
  MemoryStream stream;
  // A failed getState and an empty state both come back as an empty vector.
  return component->getState(&stream) == vst3::kOk ? stream.bytes : std::vector<uint8_t>{};
}

vst3::Result Instance::LoadState(const std::vector<uint8_t>& bytes)
{
  MemoryStream stream(bytes);
  return component->setState(&stream);
}

bool ShowEditorOnce(const char* path, void* x11Display, std::string& error)
{
  // module is declared first, so it is destroyed last, after everything that uses code from its
  // library.
  auto module = Module::Load(path, error);
  if (!module)
    return false;
  Context context;
  auto instance = Instance::Create(*module->Factory(), &context, error);
  if (!instance)
    return false;
  Display* display = static_cast<Display*>(x11Display);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 700, 0, 0, 0);
  // The sync makes sure the window exists on the server before its id is given to the plug-in.
  XSync(display, False);
  Frame frame(&context);
  vst3::PlugView* view = instance->controller->createView("editor");
  bool shown = view && view->setFrame(&frame) == vst3::kOk &&
      view->attached(reinterpret_cast<void*>(window), vst3::kPlatformX11) == vst3::kOk;
  // Three timer passes let the editor handle any work it scheduled through the run loop.
  for (int tick = 0; shown && tick < 3; ++tick)
    context.Fire();
  if (view)
  {
    // removed is called even when attaching failed, and its result only counts if the view was
    // shown.
    shown = view->removed() == vst3::kOk && shown;
    view->release();
  }
  // The instance is torn down while the window still exists. The window is destroyed and synced
  // afterwards, before the module is unloaded.
  instance.reset();
  XDestroyWindow(display, window);
  XSync(display, False);
  // This message replaces any earlier error text, so view failures are all reported alike.
  if (!shown)
    error = "the editor was not shown";
  return shown;
}

} // namespace vst3test
