// Korvel's hooks into the CC subsystem until it is built: no CC is bound, nothing is modulated.
// Any thread.
#include "core/Korvel.h"

#include <limits>

double Korvel::ccModulatedValue(int, double plainValue) const { return plainValue; } // no CC bound yet

void Korvel::forceCcModulate(int) {}
void Korvel::setCutoffCcChannel(int, int) {}
void Korvel::dispatchControlChange(const IMidiMsg&) {}
double Korvel::cutoffCcModOctaves(int) const { return std::numeric_limits<double>::quiet_NaN(); }
