// Points the data home of the whole test program at a temporary folder before any test runs,
// so that the module-wide preferences store never touches the real user's files.
#include "tests/common/TempFolder.h"

namespace
{

struct DataHomeForTests
{
  korvel::test::TempFolder folder;
  DataHomeForTests()
  {
    setenv("XDG_DATA_HOME", folder.path().string().c_str(), 1);
    setenv("HOME", folder.path().string().c_str(), 1);
  }
};

const DataHomeForTests dataHome;

} // namespace
