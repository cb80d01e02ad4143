// Starting helper programs without a shell: the program is looked up on PATH here and run with an
// argument vector, so no text given to it is ever interpreted by a shell. A ChildProcess collects
// the program's standard output without blocking; detached launches (xdg-open) are reaped later.
// UI thread; Spawn is safe in a process with other threads (posix_spawn).
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace os
{

/// The absolute path of an executable named name on PATH (or name itself when it holds a '/'),
/// or empty when there is none.
std::string FindExecutable(std::string_view name);

class ChildProcess
{
public:
  ChildProcess() = default;
  /// Ends a program that still runs (SIGTERM) and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Runs argv[0] (found on PATH) with argv; standard input is /dev/null, standard output goes to a
  /// pipe this object reads when captureOutput is true, else to /dev/null. False when it cannot start.
  bool Start(const std::vector<std::string>& argv, bool captureOutput);
  bool IsRunning() const { return mPid > 0; }
  /// Reads what the program wrote so far without blocking; true once it has ended and was reaped.
  bool Poll();
  /// Waits (blocking) until the program has ended; true when it did.
  bool Wait();
  const std::string& Output() const { return mOutput; }
  /// The exit status, or -1 when it did not exit normally (or has not yet).
  int ExitCode() const { return mExitCode; }

private:
  void Drain();
  bool TryReap(bool block);

  pid_t mPid = -1;
  int mFd = -1;
  std::string mOutput;
  int mExitCode = -1;
};

/// Starts argv without waiting for it; the process is reaped by a later call of ReapDetached (each
/// launch also reaps what has ended). False when it cannot start.
bool LaunchDetached(const std::vector<std::string>& argv);
void ReapDetached();

/// Opens a URL, or a folder or file (a path, UTF-8), with the desktop's handler (xdg-open).
bool OpenWithDesktop(const std::string& urlOrPath);

} // namespace os
