// Our declarations of the CLAP binary interface, part 4: the editor window and the host services a
// plug-in uses from the main thread (timers, file descriptors, logging, thread checks).
#pragma once

#include "framework/clap/ClapCoreAbi.h"

// C linkage; the order of function pointers in each table below is the binary contract, so members
// must not be inserted or reordered.
extern "C"
{

// ---- editor ----
#define CLAP_EXT_GUI "clap.gui"
#define CLAP_WINDOW_API_WIN32 "win32"
#define CLAP_WINDOW_API_COCOA "cocoa"
// API names are compared as text with strcmp (ClapGui's isX11), so the characters matter, not the
// pointer.
#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_WAYLAND "wayland"

  typedef void* clap_hwnd;
  typedef void* clap_nsview;
  // An X11 window is an integer id, not a pointer, hence its own union member.
  typedef unsigned long clap_xwnd;

  // api says which union member is valid; ClapGui reads x11 only after api compares equal to
  // "x11".
  typedef struct clap_window
  {
    const char* api;
    // Anonymous union: the four handle kinds share storage and only one is meaningful at a time.
    union
    {
      clap_nsview cocoa;
      clap_xwnd x11;
      clap_hwnd win32;
      void* ptr;
    };
  } clap_window_t;

  typedef struct clap_gui_resize_hints
  {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
  } clap_gui_resize_hints_t;

  // ClapGui::sGuiExtension fills this table positionally with lambdas, so inserting a member would
  // shift every entry after it.
  typedef struct clap_plugin_gui
  {
    bool (*is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin_t* plugin);
    bool (*set_scale)(const clap_plugin_t* plugin, double scale);
    bool (*get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin_t* plugin);
    bool (*get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    bool (*adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (*set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool (*show)(const clap_plugin_t* plugin);
    bool (*hide)(const clap_plugin_t* plugin);
  } clap_plugin_gui_t;

  // ClapHostedPlugin's gui table fills these in order; request_resize is forwarded to its
  // editor-resize handler.
  typedef struct clap_host_gui
  {
    void (*resize_hints_changed)(const clap_host_t* host);
    bool (*request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show)(const clap_host_t* host);
    bool (*request_hide)(const clap_host_t* host);
    void (*closed)(const clap_host_t* host, bool was_destroyed);
  } clap_host_gui_t;

// ---- timers ----
#define CLAP_EXT_TIMER_SUPPORT "clap.timer-support"

  typedef struct clap_plugin_timer_support
  {
    // Receives the id the host handed out from register_timer.
    void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
  } clap_plugin_timer_support_t;

  typedef struct clap_host_timer_support
  {
    // The new id comes back through timer_id; ClapHostedPlugin refuses a null pointer before
    // writing it.
    bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
  } clap_host_timer_support_t;

// ---- file descriptors ----
#define CLAP_EXT_POSIX_FD_SUPPORT "clap.posix-fd-support"

  enum
  {
    // Bit flags combined with OR; ClapGui registers its connection for READ only.
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2
  };
  // A plain uint32_t rather than the enum, so that ORed combinations fit.
  typedef uint32_t clap_posix_fd_flags_t;

  typedef struct clap_plugin_posix_fd_support
  {
    void (*on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
  } clap_plugin_posix_fd_support_t;

  typedef struct clap_host_posix_fd_support
  {
    bool (*register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    // ClapHostedPlugin implements this as unregister followed by register.
    bool (*modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (*unregister_fd)(const clap_host_t* host, int fd);
  } clap_host_posix_fd_support_t;

// ---- log ----
#define CLAP_EXT_LOG "clap.log"

  enum
  {
    // Severities in increasing order; ClapHostedPlugin prints the number as is.
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6
  };
  typedef int32_t clap_log_severity;

  typedef struct clap_host_log
  {
    // ClapHostedPlugin's handler prints a null msg as empty text.
    void (*log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
  } clap_host_log_t;

// ---- thread check ----
#define CLAP_EXT_THREAD_CHECK "clap.thread-check"

  typedef struct clap_host_thread_check
  {
    // ClapHostedPlugin answers from the thread that created it and from whether a processing call
    // is under way.
    bool (*is_main_thread)(const clap_host_t* host);
    bool (*is_audio_thread)(const clap_host_t* host);
  } clap_host_thread_check_t;

} // extern "C"
