// The records' save and its failure notice.
#include "modes/mode_records.h"
#include "engine/graphics/text_texture.h"
#include "modes/mode_services.h"

namespace {
// Saves the records and remembers whether the last save failed, so that the notice can be drawn
// until a save succeeds or the flag is reset.
bool unsaved = false;
}

const char RecordsUnsavedText[] = "The records could not be saved: they are kept and saved again next time.";

bool SaveModeRecords() {
    // A result of 0 means failure; each save replaces the flag, so one success ends the notice.
    unsaved = ModeShell.saveGameConfig() == 0;
    return !unsaved;
}

bool ModeRecordsUnsaved() {
    return unsaved;
}

void DrawRecordsUnsavedNotice(const TexelRect& screen, uint8_t alpha) {
    CTextTexture* text = GetTextTexture();
    if (!unsaved || !text || alpha == 0) return;
    const float x = float(screen.left + screen.right) / 2, y = float(screen.bottom) - 40;
    // The alpha fills the top byte of both the text and the outline colour, so the two fade
    // together.
    text->DrawStringOutlined(x, y, uint32_t(alpha) << 24 | 0xFF6060u, uint32_t(alpha) << 24, 1.0f, 1.0f, 1,
                             RecordsUnsavedText);
}

void ResetModeRecordsNotice() {
    unsaved = false;
}
