// Linked into every test program: its data home is a temporary folder (see DataHomeForTests.h).
#include "tests/common/DataHomeForTests.h"
