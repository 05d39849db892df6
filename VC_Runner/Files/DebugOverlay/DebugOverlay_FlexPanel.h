// The overlay's flex-panel window: an editable JSON description and the preview of its layout.
// It lays out flex panels, so it lives above the overlay and installs its maker there.
#pragma once

#include <cstdint>
#include <string>

#include "DebugOverlay/DebugOverlay_Window.h"

class QFFlexPanelWindow : public QFDebugWindow
{
  public:
    QFFlexPanelWindow();
    ~QFFlexPanelWindow() override;
    void Draw() override;
    // Builds the preview from the source: true when an error text is set (the previous preview
    // stays then).
    bool Rebuild();
    // The preview's root node id, -1 for none (also once the node table was emptied).
    int32_t Root() const;

    char source[16384];
    bool dirty = true;
    std::string error; // empty: none
    // Of the last draw: the nodes drawn and the scale of the preview.
    int32_t nodesDrawn = 0;
    float scale = 1.0f;
    float originX = 0.0f, originY = 0.0f; // where the root was drawn (screen units)
    float sourceCentre[2] = {};           // the centre of the source's text field (none: 0, 0)

  private:
    int32_t m_root = -1;
    uint32_t m_rootEpoch = 0;
};

// The default description (lines end with "\r\n").
const char* DebugOverlay_FlexPanelDefaultSource();
// Makes the window list's flex-panel window this one (at start, before the first overlay frame).
void DebugOverlay_InstallFlexPanelWindow();
// The preview palette's colour k (wrapping over its 14 colours).
uint32_t DebugOverlay_FlexPanelColour(int32_t k);
