// The state shared by every handler of the main window: one instance for the
// life of the program.
#pragma once

#include "Bitmap.h"
#include "TColor.h"

#include <QString>

#include <memory>

namespace rovedaru {

struct RenderState {
    // Colours
    TColor ShadowColor = 0;  // base colour of the trail; grey at every activation
    TColor FaceColor = 0;    // colour of the face, always a pixel read
    TColor BackColor = 0;    // background fill picked on the colour field
    TColor StripColor = 0;   // base colour of the palette strip being painted
    TColor LayerColor = 0;   // colour of the trail layer being drawn

    // Channels shown in the shadow caption, always written together.
    int ShadeR = 0;
    int ShadeG = 0;
    int ShadeB = 0;

    // Geometry of the picture
    int ShiftX = 0;
    int ShiftY = 0;
    int SlopeDY = 0;      // 3 x slope position
    int SlopeDX = 0;      // |SlopeDY|
    int Direction = 0;    // -1, 0 or 1; 1 once the window is created
    int TrailLength = 0;  // -100..100
    int Intensity = 0;    // 0..50
    int Layer = 0;        // trail layer counter; |TrailLength| + 1 between passes
    int HalfLayer = 0;    // Layer / 2 of the previous pass, rounded half to even

    // Font choice
    int FontIndex = 0;  // entry of the face list; -1 for none
    int ItalicFlag = 0;
    int UnderlineFlag = 0;
    int FontWeight = 0;  // 0 or 1000

    // Text and files
    QString ShownText;
    QString PictureFileName;
    int FrameCounter = 0;  // number of the last series file; never reset

    // Mouse and selection
    int SelStartX = 0;
    int SelStartY = 0;
    int SelEndX = 0;
    int SelEndY = 0;
    bool MouseHeld = false;
    bool ShapeDragging = false;
    bool PickingBack = false;

    // Palette painting
    int StripLeft = 0;  // grows by 294 with every painting of the palette

    // Bitmaps, owned here; a new one releases the one it replaces.
    std::unique_ptr<Bitmap> Backdrop;
    std::unique_ptr<Bitmap> BackFillBitmap;
};

// The one instance the window's handlers share.
RenderState& State();

}  // namespace rovedaru
