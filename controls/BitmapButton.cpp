/*
 * Loads a button's pictures into four slots and paints the one that fits its current state.
 * Loading fills the slots and asks for a new layout and repaint; each paint then gathers the state
 * flags, turns them into a slot and draws that slot's pixmap. The size hint and SizeToContent both
 * follow the normal picture, so they have an effect only after a successful load.
 */
#include "controls/BitmapButton.h"

#include "res/art/ArtResources.h"

#include <QPainter>

namespace td {

CBitmapButton::CBitmapButton(QWidget* parent) : QAbstractButton(parent) {}

CBitmapButton::CBitmapButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
}

CBitmapButton::~CBitmapButton() = default;

bool CBitmapButton::LoadBitmaps(int normal, int selected, int focus, int disabled) {
    EnsureArtResources();
    // Emptying every slot first means a picture number of 0 or a failed load leaves no old picture
    // behind.
    m_pictures = {};
    const std::array<int, SlotCount> ids = {normal, selected, focus, disabled};
    bool all = normal != 0;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (ids[slot] == 0) continue;
        Picture& picture = m_pictures[slot];
        if (!picture.normal.load(BitmapPath(ids[slot]))) {
            all = false;
            continue;
        }
        // Set only after the 1x picture loads, so a failed slot keeps id 0. A missing 2x picture
        // does not change the result.
        picture.id = ids[slot];
        // The "@2x" name gives the loaded pixmap a device pixel ratio of 2.
        if (!picture.dense.load(BitmapPath2x(ids[slot])) || picture.dense.devicePixelRatio() < 2.0)
            picture.dense = QPixmap();
    }
    updateGeometry();
    update();
    return all;
}

void CBitmapButton::SizeToContent() {
    const QPixmap& normal = m_pictures[SlotNormal].normal;
    if (normal.isNull()) return;
    resize(normal.deviceIndependentSize().toSize());
}

unsigned CBitmapButton::ItemState() const {
    unsigned state = 0;
    if (isDown()) state |= StateSelected;
    if (hasFocus()) state |= StateFocused;
    if (!isEnabled()) state |= StateDisabled;
    return state;
}

// Flags can combine: held and focused gives 0x3, which picks the selected slot, or the focus slot
// if no selected picture is loaded.
CBitmapButton::Slot CBitmapButton::SlotForState(unsigned state) const {
    if ((state & StateSelected) && !m_pictures[SlotSelected].normal.isNull()) return SlotSelected;
    if ((state & StateFocused) && !m_pictures[SlotFocus].normal.isNull()) return SlotFocus;
    if ((state & StateDisabled) && !m_pictures[SlotDisabled].normal.isNull()) return SlotDisabled;
    return SlotNormal;
}

QSize CBitmapButton::sizeHint() const {
    const QPixmap& normal = m_pictures[SlotNormal].normal;
    return normal.isNull() ? QSize() : normal.deviceIndependentSize().toSize();
}

QSize CBitmapButton::minimumSizeHint() const {
    // An invalid size sets no minimum, so a layout may make the button smaller than its picture.
    return QSize();
}

void CBitmapButton::DrawItem(QPainter& painter, const QRect& rect, unsigned state) {
    const Picture& picture = m_pictures[SlotForState(state)];
    const QPixmap& pixmap =
        (devicePixelRatioF() >= 1.5 && !picture.dense.isNull()) ? picture.dense : picture.normal;
    if (pixmap.isNull()) return;
    painter.setClipRect(rect);
    painter.drawPixmap(rect.topLeft(), pixmap);
}

void CBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawItem(painter, rect(), ItemState());
}

}  // namespace td
