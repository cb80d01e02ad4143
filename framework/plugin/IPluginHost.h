// The seam between the plug-in base and the wrapper that connects it to a host. The wrapper
// implements it; the plug-in base calls it to tell the host about edits, gestures and latency.
// Each call names the threads it may come from; the wrapper turns calls made where the host does not
// accept them into queued events (for example CLAP output events or a main-thread callback).
#pragma once

class IPluginHost
{
public:
  virtual ~IPluginHost() = default;

  /// A parameter was set by the plug-in (UI thread, or the audio thread inside a block).
  virtual void InformHostOfParamChange(int paramIdx, double plainValue) = 0;
  /// A gesture on a parameter begins / ends (UI thread, or the audio thread inside a block).
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;
  /// The latency changed (UI thread).
  virtual void InformHostOfLatencyChange(int latency) = 0;
  /// Something the saved state holds changed outside a parameter edit, so the host should count its
  /// session as modified; reloaded: a whole state or preset was read, so any parameter value may
  /// have changed as well. Any thread, never blocking: the wrapper tells the host on the UI thread,
  /// at once when called there, else from its next idle tick.
  virtual void InformHostOfStateChange(bool reloaded) = 0;
  /// The plug-in loaded a preset on its own (chosen in its editor, not asked for by the host): the
  /// ".fxp" file at path when it is not empty, else its preset called name. UI thread. Hosts that
  /// keep a preset browser follow it; the default tells nobody.
  virtual void InformHostOfPresetLoaded(const char* path, const char* name)
  {
    (void)path;
    (void)name;
  }
  /// The plug-in asks for an idle tick while its idle timer rests (PluginBase::RequestIdleTick).
  /// Any thread, the audio thread too: never blocks, locks or makes a system call itself; the
  /// wrapper hands it to the host's own wake (CLAP: request_callback, then on_main_thread).
  virtual void RequestIdleTick() {}
};
