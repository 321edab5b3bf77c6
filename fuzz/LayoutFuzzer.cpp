// The layout engine fed random trees: rows and columns nested up to eight deep, gaps and real
// controls, every size rule, margins, spacing and any rectangle. Building, asking the minimum
// sizes and laying out must neither crash nor hit undefined behaviour, a refused box must stay
// the caller's, and a control is never given a negative size.
//
// Lengths are drawn from 0..10,000 pixels, percentages from 0..200 (so lengths still go negative
// where percentages add up past 100), margins and spacing from 0..100, and the rectangle from
// -20,000..20,000: far beyond any screen or template. Wider values (negative fixed lengths,
// percentages of 1,000) compound through nested boxes until the engine's int arithmetic (product
// first, n * value / 100) overflows; the trees come from the program's own templates, never from
// outside, so that range is not fuzzed.

#include "layout/LayoutItem.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxLength = 10000;
constexpr int kMaxPercent = 200;
constexpr int kMaxGap = 100;
constexpr int kMaxRect = 20000;

QWidget* g_root = nullptr;
std::vector<QWidget*> g_controls;

int Length(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange(0, kMaxLength); }
int Coordinate(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange(-kMaxRect, kMaxRect); }

unsigned Flags(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<unsigned>(0, 15); }

int Size(FuzzedDataProvider& in, unsigned flags, unsigned fixed, unsigned percent) {
    if (flags & percent) return in.ConsumeIntegralInRange(0, kMaxPercent);
    if (flags & fixed) return Length(in);
    return in.ConsumeIntegralInRange(0, 5);
}

std::unique_ptr<td::CLayoutBox> Box(FuzzedDataProvider& in, int orientation, int depth) {
    auto box = std::make_unique<td::CLayoutBox>(orientation, in.ConsumeIntegralInRange(0, kMaxGap));
    box->m_nSpacing = in.ConsumeIntegralInRange(0, kMaxGap);
    const int children = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < children && in.remaining_bytes() > 0; ++i) {
        const int kind = in.ConsumeIntegralInRange(0, 3);
        if (kind == 3 && depth < 8) {
            // A child box, sometimes of the wrong orientation (which must be refused).
            const bool same = in.ConsumeIntegralInRange(0, 7) == 0;
            auto child = Box(in, same ? orientation : 1 - orientation, depth + 1);
            const unsigned flags = Flags(in);
            const int size = in.ConsumeBool() ? 0 : Size(in, flags, td::LAYOUT_FIXED_WIDTH | td::LAYOUT_FIXED_HEIGHT,
                                                         td::LAYOUT_PERCENT_WIDTH | td::LAYOUT_PERCENT_HEIGHT);
            const bool taken = box->AddBox(child.get(), flags, size);
            if (taken == same) std::abort();
            if (taken) child.release();
        } else {
            const unsigned flags = Flags(in);
            const int width = Size(in, flags, td::LAYOUT_FIXED_WIDTH, td::LAYOUT_PERCENT_WIDTH);
            const int height = Size(in, flags, td::LAYOUT_FIXED_HEIGHT, td::LAYOUT_PERCENT_HEIGHT);
            QWidget* control = kind == 0 ? nullptr : g_controls[in.ConsumeIntegralInRange<size_t>(0, g_controls.size() - 1)];
            if (!box->AddItem(new td::CLayoutCtrl(control, flags, width, height))) std::abort();
        }
    }
    if (box->AddItem(nullptr)) std::abort();
    return box;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    g_root = new QWidget;
    for (int i = 0; i < 6; ++i) g_controls.push_back(new QWidget(g_root));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Each input starts from the same controls: a leaf with a 0 length takes its control's size,
    // which an earlier input's layout would otherwise have changed.
    for (size_t i = 0; i < g_controls.size(); ++i) g_controls[i]->setGeometry(0, 0, 10 * int(i), 7 * int(i));
    auto root = Box(in, in.ConsumeBool() ? td::LAYOUT_VERTICAL : td::LAYOUT_HORIZONTAL, 0);
    root->GetMinWidth();
    root->GetMinHeight();
    for (int i = 0; i < 3; ++i) {
        QRect rect(Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in));
        if (!root->MoveTo(&rect)) std::abort();
        for (QWidget* control : g_controls)
            if (control->width() < 0 || control->height() < 0) std::abort();
    }
    return 0;
}
