// Korvel's editor: the framework's graphics factory and layout function, which the editor's
// controller answers, and the X11 window that shows the editor. UI thread.
#include "core/Korvel.h"

#include "framework/graphics/X11EditorWindow.h"
#include "vocab/Params.h"

void Korvel::installEditor()
{
  mMakeGraphicsFunc = [this]() -> IGraphics* {
    return mEditor.makeGraphics(*this, GetParam(yarvo::par_morph_active)->Value() > 0.5);
  };
  mEditor.initializeLayout();
  mMakeWindowFunc = [this] { return X11EditorWindow::Make(*this); };
}
