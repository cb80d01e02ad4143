// Temporary bodies of the controller while it is being built.
#include "morph/MorphController.h"

#include <bit>

namespace yarvo::morph
{

// Gives bodies that keep the morph types building and callable while doing almost nothing. Most
// methods here ignore their arguments, leave outputs untouched and return a fixed value: false,
// zero, 1.0, or 0.5 for the position. A few carry a real effect: resetPoints empties the points,
// clampedModel returns the stored model, the controller keeps its plugin, runUndoableEdit runs the
// edit at once, and updateEditPoint derives the edit point from the selection.
void MorphRig::resetPoints() { points = {}; }
void MorphRig::setSigma(double) {}
int MorphRig::clampedModel() const { return model; }
// 2.0 matches the rank that pointWidths falls back to when the stored neighbour index is not
// finite.
double MorphRig::currentNeighborIndex() const { return 2.0; }
double MorphRig::distanceSquared(double, double, double, double) const { return 0.0; }
void MorphRig::pointWidths(Weights&) const {}
void MorphRig::computeWeights(double, double, Weights&, const Weights&, bool, double) const {}
bool MorphRig::applySnap(int, double, double, double, Weights&) const { return false; }
void MorphRig::gaussianWeights(double, double, Weights&, const Weights&, bool, double) const {}
void MorphRig::cubicKernelWeights(double, double, Weights&, const Weights&, double, double, double) const {}
void MorphRig::sampleAreaWeights(double, double, Weights&, double) const {}
int MorphRig::maxWeightPoint(const Weights&) { return 0; }
void MorphRig::blend(const Weights&, Values&) const {}
void MorphRig::blendAt(double, double, Values&) const {}
void MorphRig::weightsAt(double, double, Weights&) const {}
double MorphRig::blendedValueAt(int, double, double) const { return 0.0; }
bool MorphRig::anyActive() const { return false; }
void sharpenWeights(Weights&, double) {}
// An exponent of 1.0 means no sharpening, since sharpenWeights only acts on exponents above 1.
double contrastExponent(double, int) { return 1.0; }

void MorphSnapshot::write(const MorphRig&) {}
bool MorphSnapshot::tryRead(MorphRig&) const { return false; }
MorphState::MorphState() = default;
void MorphState::updateEditPoint()
{
  // A single selected point inside the mask, with sounds editable, becomes the edit point at the
  // index of its lowest set bit; otherwise -1. For example, selection 0b100 has one bit set and
  // gives 2, while 0b110 gives -1.
  rig.editPoint = std::popcount(selection & kAllPointsMask) == 1 && soundsEditable() ? std::countr_zero(selection) : -1;
}
void MorphState::shapeWeights(Weights&) const {}

MorphController::MorphController(Korvel& p) : plugin(&p) {}
MorphController::~MorphController() = default;
bool MorphController::acceptsPoints() const { return false; }
void MorphController::receivePoints(unsigned, const Values&, unsigned, PatchIdentity) {}
void MorphController::placeStartPoints() {}
void MorphController::publish() {}
void MorphController::selectPoint(int) {}
void MorphController::writePoints(unsigned, const Values&, std::optional<uint32_t>, PatchIdentity) {}
// Runs the edit directly, with no undo step recorded around it.
void MorphController::runUndoableEdit(const std::function<void()>& edit) { edit(); }
void MorphController::captureAnchorMask(MorphPoint&) const {}
bool MorphController::onMorphParamChange(int, double, int) { return false; }
void MorphController::onParamEdited(int, int) {}
void MorphController::onIdle() {}
void MorphController::setMorphParams(double, double, double) {}
void MorphController::onStateRestored() {}
bool MorphController::beginParamGesture(int) { return false; }
void MorphController::endParamGesture(int) {}
bool MorphController::drivesParam(int) const { return false; }
bool MorphController::processAudioBlock(MorphAudioBlend&) { return false; }
bool MorphController::finishPendingExit() { return false; }
// 0.5 on each axis is the middle of the 0..1 field.
double MorphController::positionX() const { return 0.5; }
double MorphController::positionY() const { return 0.5; }

} // namespace yarvo::morph
