// Korvel's hooks into the CC subsystem until it is built: no CC is bound, nothing is modulated.
// Any thread.
#include "core/Korvel.h"

double Korvel::ccModulatedValue(int, double plainValue) const { return plainValue; } // no CC bound yet

void Korvel::forceCcModulate(int) {}
void Korvel::setCutoffCcChannel(int, int) {}
