#pragma once
// CBitmapButton: a push button whose whole face is a picture from the program's resources.
//
// It holds four picture slots of one size: normal (required), selected (shown while the button
// is held down), focus and disabled. Which picture it shows:
//   held down and a selected picture   -> selected
//   else focused and a focus picture   -> focus
//   else disabled and a disabled picture -> disabled
//   else                               -> normal
// The picture is copied unscaled to the top-left corner and clipped to the button; nothing else
// is drawn: no border, no caption, no focus mark. The caption stays the button's text (setText)
// so that assistive tools name the button by it.
//
// A disabled button takes no clicks (Qt delivers no mouse or key input to disabled widgets); the
// player window uses this to mark the option in force: a disabled button shows its selected
// picture and so looks held down.
//
// Pictures are resource numbers: picture n is ":/bitmaps/<n>.bmp" (see res/art/ArtResources.h).
// On a screen with a device pixel ratio of 1.5 or more the button paints the 2x version of each
// picture where one exists, at the same size in logical pixels.
// GUI thread only.

#include <QAbstractButton>
#include <QPixmap>

#include <array>

namespace td {

class CBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Slot { SlotNormal = 0, SlotSelected, SlotFocus, SlotDisabled, SlotCount };

    // Item state flags handed to DrawItem.
    enum StateFlag : unsigned { StateSelected = 0x1, StateFocused = 0x2, StateDisabled = 0x4 };

    explicit CBitmapButton(QWidget* parent = nullptr);
    explicit CBitmapButton(const QString& caption, QWidget* parent = nullptr);
    ~CBitmapButton() override;

    // Frees the pictures loaded before and loads the given resource numbers into the normal,
    // selected, focus and disabled slots; 0 leaves a slot empty. Returns whether every requested
    // picture was loaded. The normal picture is required: 0 or a missing normal picture gives
    // false. Slots that fail stay empty.
    bool LoadBitmaps(int normal, int selected = 0, int focus = 0, int disabled = 0);

    // Resizes the button to the size of its normal picture (logical pixels) without moving it
    // or changing its place among its siblings. Does nothing while no normal picture is loaded.
    void SizeToContent();

    // The picture held in a slot, as loaded at 1x (null when the slot is empty).
    const QPixmap& Bitmap(Slot slot) const { return m_pictures[slot].normal; }
    // The resource number loaded into a slot (0 when empty).
    int BitmapId(Slot slot) const { return m_pictures[slot].id; }

    // The state flags of the button as it is now.
    unsigned ItemState() const;
    // The slot the drawing rule picks for the given state flags.
    Slot SlotForState(unsigned state) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Draws the picture for `state` at the top-left of `rect`, clipped to it.
    virtual void DrawItem(QPainter& painter, const QRect& rect, unsigned state);
    void paintEvent(QPaintEvent* event) override;

private:
    struct Picture {
        int id = 0;
        QPixmap normal;   // 1x, from the BMP resource
        QPixmap dense;    // 2x, device pixel ratio 2; null when not available
    };
    std::array<Picture, SlotCount> m_pictures;
};

}  // namespace td
