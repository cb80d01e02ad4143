// Korvel's side of the state codec's host interface (yarvo::state::IStateHost) that the morph's
// host does not already answer: one-line forwards to the parameter handlers, the oversampling
// factor and the CC pieces. UI/main thread.
#include "core/Korvel.h"

void Korvel::paramChanged(int paramIdx, EParamSource source) { OnParamChange(paramIdx, source, -1); }
void Korvel::paramChangedUI(int paramIdx, EParamSource source) { OnParamChangeUI(paramIdx, source); }
void Korvel::setOversamplingFactor(double factor) { mOversamplingFactor = factor; }
bool Korvel::writeCcState(IByteChunk& chunk) const { return writeCcPieces(chunk); }
int Korvel::readCcState(const IByteChunk& chunk, int pos, int32_t version) { return readCcPieces(chunk, pos, version); }
void Korvel::afterCcStateApplied() { afterCcStateRead(); }
