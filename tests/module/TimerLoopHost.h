// A CLAP host whose main loop walks its records as some real hosts' loops do: for each timer record
// it calls the plug-in's on_timer, then writes the record's last firing time and steps on from it.
// Its unregister_timer frees the record, so a plug-in that unregisters a timer from inside on_timer
// makes the loop write freed memory and step on from it: under AddressSanitizer the record is
// freed at once and the sanitizer reports the use after free. Elsewhere the host keeps the record
// until the walk ends, so that nothing crashes, and notes the fault. A timer or descriptor
// registered inside the loop of its kind is noted too. The host may offer no extension at all (as
// a scanner's probe does) or no timers, and may leave the plug-in's request_callback unanswered.
#pragma once

#include "framework/clap/ClapAudioExtensionsAbi.h"
#include "framework/clap/ClapCoreAbi.h"
#include "framework/clap/ClapHostServicesAbi.h"
#include "tests/module/SanitizerFreesRecords.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

class TimerLoopHost
{
public:
  struct Options
  {
    bool extensions = true; ///< false: get_extension answers null to every id
    bool answersCallbacks = true; ///< false: request_callback does nothing
    bool timers = true; ///< false: no timer-support (the other extensions stay)
  };

  explicit TimerLoopHost(Options options)
    : mOptions(options)
  {
    mHost.clap_version = CLAP_VERSION_INIT;
    mHost.host_data = this;
    mHost.name = "timer loop host";
    mHost.vendor = mHost.url = mHost.version = "";
    mHost.get_extension = [](const clap_host_t* h, const char* id) { return self(h).Extension(id); };
    mHost.request_restart = [](const clap_host_t*) {};
    mHost.request_process = [](const clap_host_t*) {};
    mHost.request_callback = [](const clap_host_t* h) { self(h).mCallbackRequested = true; };
  }
  ~TimerLoopHost()
  {
    if (plugin)
      plugin->destroy(plugin);
  }
  TimerLoopHost(const TimerLoopHost&) = delete;
  TimerLoopHost& operator=(const TimerLoopHost&) = delete;

  /// Creates the plug-in with make (given this host) and initialises it.
  bool Start(const std::function<const clap_plugin_t*(const clap_host_t*)>& make)
  {
    plugin = make(&mHost);
    if (!plugin || !plugin->init(plugin))
      return false;
    mTimerSupport =
        static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    mFdSupport =
        static_cast<const clap_plugin_posix_fd_support_t*>(plugin->get_extension(plugin, CLAP_EXT_POSIX_FD_SUPPORT));
    return true;
  }

  /// One pass of the loop: the main-thread callback (when asked for and answered), the readable
  /// descriptors, then the timers.
  void Iterate()
  {
    if (std::exchange(mCallbackRequested, false) && mOptions.answersCallbacks)
      plugin->on_main_thread(plugin);
    mInFds = true;
    for (const int fd : std::vector<int>(mFds))
      if (pollfd readable{fd, POLLIN, 0}; ::poll(&readable, 1, 0) > 0)
        mFdSupport->on_fd(plugin, fd, CLAP_POSIX_FD_READ);
    mInFds = false;
    mInTimers = true;
    for (auto it = mTimers.begin(); it != mTimers.end(); ++it)
    {
      mTimerSupport->on_timer(plugin, it->id);
      it->lastFired = ++mClock;
    }
    mInTimers = false;
    for (const clap_id id : std::exchange(mDoomed, {}))
      mTimers.remove_if([id](const Record& r) { return r.id == id; });
  }

  int Timers() const { return static_cast<int>(mTimers.size()); }

  const clap_plugin_t* plugin = nullptr;
  /// What the plug-in did that this host's loop cannot bear.
  std::vector<const char*> faults;
  std::vector<std::string> logged;
  int dirtyMarks = 0;
  int valueRescans = 0;

private:
  struct Record
  {
    clap_id id;
    uint32_t periodMs;
    long lastFired;
  };

  static TimerLoopHost& self(const clap_host_t* h) { return *static_cast<TimerLoopHost*>(h->host_data); }

  const void* Extension(const char* id)
  {
    static const clap_host_timer_support_t timers = {
        [](const clap_host_t* h, uint32_t periodMs, clap_id* id) {
          TimerLoopHost& host = self(h);
          if (host.mInTimers)
            host.faults.push_back("a timer registered inside on_timer");
          *id = host.mNextId++;
          host.mTimers.push_back({*id, periodMs, 0});
          return true;
        },
        [](const clap_host_t* h, clap_id id) { return self(h).Unregister(id); },
    };
    static const clap_host_posix_fd_support_t fds = {
        [](const clap_host_t* h, int fd, clap_posix_fd_flags_t) {
          self(h).NoteFdChange();
          self(h).mFds.push_back(fd);
          return true;
        },
        [](const clap_host_t* h, int, clap_posix_fd_flags_t) {
          self(h).NoteFdChange();
          return true;
        },
        [](const clap_host_t* h, int fd) {
          self(h).NoteFdChange();
          std::erase(self(h).mFds, fd);
          return true;
        },
    };
    static const clap_host_params_t params = {
        [](const clap_host_t* h, clap_param_rescan_flags flags) {
          if (flags & CLAP_PARAM_RESCAN_VALUES)
            ++self(h).valueRescans;
        },
        [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [](const clap_host_t*) {},
    };
    static const clap_host_state_t state = {[](const clap_host_t* h) { ++self(h).dirtyMarks; }};
    static const clap_host_log_t log = {
        [](const clap_host_t* h, clap_log_severity, const char* msg) { self(h).logged.emplace_back(msg ? msg : ""); }};
    if (!mOptions.extensions || !id || (!mOptions.timers && !std::strcmp(id, CLAP_EXT_TIMER_SUPPORT)))
      return nullptr;
    for (const auto& [name, extension] : {std::pair<const char*, const void*>{CLAP_EXT_TIMER_SUPPORT, &timers},
                                          {CLAP_EXT_POSIX_FD_SUPPORT, &fds},
                                          {CLAP_EXT_PARAMS, &params},
                                          {CLAP_EXT_STATE, &state},
                                          {CLAP_EXT_LOG, &log}})
      if (!std::strcmp(id, name))
        return extension;
    return nullptr;
  }

  bool Unregister(clap_id id)
  {
    if (mInTimers)
    {
      faults.push_back("a timer unregistered inside on_timer");
#ifndef KORVEL_TEST_FREES_RECORDS
      mDoomed.push_back(id);
      return true;
#endif
    }
    const auto found = std::find_if(mTimers.begin(), mTimers.end(), [id](const Record& r) { return r.id == id; });
    if (found == mTimers.end())
      return false;
    mTimers.erase(found);
    return true;
  }

  void NoteFdChange()
  {
    if (mInFds)
      faults.push_back("a descriptor changed inside on_fd");
  }

  Options mOptions;
  clap_host_t mHost{};
  const clap_plugin_timer_support_t* mTimerSupport = nullptr;
  const clap_plugin_posix_fd_support_t* mFdSupport = nullptr;
  std::list<Record> mTimers;
  std::vector<clap_id> mDoomed; ///< unregistered inside the walk (outside a sanitizer build)
  std::vector<int> mFds;
  clap_id mNextId = 1;
  long mClock = 0;
  bool mInTimers = false;
  bool mInFds = false;
  bool mCallbackRequested = false;
};
