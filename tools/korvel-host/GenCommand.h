// korvel-host gen: writes a test signal (a saw bass line with its notes, or a sine) to a file.
#pragma once

/// korvel-host gen OUT [options]; args are the words after "gen". Returns the exit code.
int runGenCommand(int argc, char** argv);
/// The usage lines of the gen command.
const char* genUsage();
