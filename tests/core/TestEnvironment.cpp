// The test program's data home is a temporary folder.
#include "tests/common/DataHomeForTests.h"
