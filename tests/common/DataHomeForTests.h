// Points the data home of the whole test program at a temporary folder before any test runs, so
// that the module-wide preferences store and the preset folder never touch the real user's files.
// Include from exactly one source file of a test program.
#pragma once

#include "tests/common/TempFolder.h"

namespace yarvo::test
{

struct DataHomeForTests
{
  TempFolder folder;
  DataHomeForTests()
  {
    setenv("XDG_DATA_HOME", folder.path().string().c_str(), 1);
    setenv("HOME", folder.path().string().c_str(), 1);
  }
};

inline const DataHomeForTests dataHomeForTests;

} // namespace yarvo::test
