// The morph's stored forms beyond the state chunk's morph block (MorphStatePiece.cpp): the
// morph-only chunk, rig files and rig texts on the clipboard, and how a parsed rig is applied.
// UI thread; the audio thread hears the results through the controller's publish.
#pragma once

#include "files/YarvoFile.h"
#include "morph/MorphController.h"
#include "morph/RigText.h"

#include <string>

namespace yarvo
{
class PresetManager;
}

namespace yarvo::morph
{

/// The section of a rig file and of a rig text.
inline constexpr const char* kRigSection = "morph-rig";
/// Every bit a point's anchor mask can hold.
inline constexpr uint32_t kAnchorMaskBits =
    anchorBit(par_main_cutoff_hz) | anchorBit(par_preFlt_A_hz) | anchorBit(par_preFlt_B_hz);

/// The folder the morph's file dialogs start in: the preset manager's current folder, else its
/// default one; empty without a manager.
std::string dialogFolder(const PresetManager* manager);

/// The look as the view may show it: brightness 0..1, iso levels 1..14, grid step 0.02..0.5;
/// values that are not numbers give the defaults. Every reader of an outside look goes through it.
RigLook constrainedLook(const RigLook& look);
/// A point position taken in: on the field (0..1), 0.5 when not a number.
double constrainedCoordinate(double value);
/// The point scale clamped to 1..2, with the two snap radii that follow it.
void setPointScale(MorphState& state, double pointScale);
/// Rows 6 and 7 (pt depth, pt tilt) of a point without a stored depth, from its pass type and its
/// normalised "pt variation".
void fillLegacyDepthTilt(const IMorphHost& plugin, MorphPoint& point, double variationNormalized);

/// The morph-only chunk: f64 morph active, x and y, the state extras, then the morph block.
bool serializeMorphSnapshot(const MorphController& controller, IByteChunk& chunk);

/// The rig file of the current state: points 0 to 5, sigma, the look and the morph position.
YarvoFile buildRigFile(const MorphController& controller);
/// Applies a parsed rig (identities emptied, groups applied whole, selection cleared). Positions
/// and look go through the same constraints as every other input; the morph position reaches the
/// parameters, the controller and the host as one value.
void applyRig(MorphController& controller, const ParsedRig& rig);
/// Applies the "morph-rig" section of a file as one undoable edit; false, with nothing changed and
/// no undo step, when the file has no such section or no line of it is recognised.
bool applyRigFile(MorphController& controller, const YarvoFile& file);
/// Applies a rig text (a whole sectioned text file); false when it is empty, too large, does not
/// parse or holds no rig.
bool applyRigText(MorphController& controller, const std::string& text);
/// True when the text is a sectioned text file with a "morph-rig" section (texts beyond the data
/// file size cap are not examined).
bool textHasRig(const std::string& text);

/// The clipboard path through the editor's graphics; each does nothing (false) without an editor.
bool copyRigToClipboard(MorphController& controller);
bool pasteRigFromClipboard(MorphController& controller);
bool clipboardHasRig(MorphController& controller);

/// Save and open dialogs for rig files ("morph.yarvo"), starting in the preset manager's folder.
void promptExportRig(MorphController& controller);
void promptImportRig(MorphController& controller);

} // namespace yarvo::morph
