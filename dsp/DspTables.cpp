// Runs on whichever thread loads the library or first constructs an engine; never on the audio
// thread (the engine and ladder constructors call it, their processing never does). The files
// that define the tables also call it from a static initialiser, so the tables are built at load
// whenever anything that reads them is linked in.
#include "dsp/DspTables.h"

#include "dsp/AsinhTable.h"

#include "dsp/FastExp2.h"
#include "dsp/Saturation.h"

#include <mutex>

void initDspTables()
{
  static std::once_flag once;
  std::call_once(once, [] {
    initSaturationTables();
    initExp2Table();
    initAsinhTable();
  });
}
