// Korvel's side of the state codec's host interface (yarvo::state::IStateHost) and the extras
// piece's (yarvo::state::IExtrasHost) that the morph's host does not already answer: one-line
// forwards to the parameter handlers, the oversampling factor, the CC pieces and the editor's state
// record. UI/main thread.
#include "core/Korvel.h"

void Korvel::paramChanged(int paramIdx, EParamSource source) { OnParamChange(paramIdx, source, -1); }
void Korvel::paramChangedUI(int paramIdx, EParamSource source) { OnParamChangeUI(paramIdx, source); }
void Korvel::valuesRead() { mAudio.valuesLoaded(); }
void Korvel::setOversamplingFactor(double factor) { mAudio.setOversamplingFactor(factor); }
bool Korvel::writeCcState(IByteChunk& chunk) const { return writeCcPieces(chunk); }
int Korvel::readCcState(const IByteChunk& chunk, int pos, int32_t version) { return readCcPieces(chunk, pos, version); }
void Korvel::afterCcStateApplied() { afterCcStateRead(); }
const yarvo::editor::EditorState& Korvel::editorState() const { return mEditor.state(); }
void Korvel::restoreEditorView(const yarvo::editor::StoredView& view) { mEditor.restoreView(view); }
void Korvel::restoreUserTabColumns(std::optional<std::vector<yarvo::ui::UserTabSlot>> columns, bool editorOpen)
{
  mEditor.restoreUserTabColumns(std::move(columns), editorOpen);
}
