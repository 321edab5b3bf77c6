#pragma once
// A dialog built from the player window's template whose buttons are CBitmapButtons and whose
// trackbars are CTrackSliders, recording every slider report and every command it receives.

#include "controls/BitmapButton.h"
#include "controls/SliderReport.h"
#include "controls/TrackSlider.h"
#include "platform/Dialog.h"
#include "res/Templates.h"

#include <vector>

namespace td::test {

struct SliderReport {
    int wParam;
    long lParam;
    bool released;  // the reporting slider's m_bReleased when it reported
    int value;      // its value when it reported
    bool operator==(const SliderReport&) const = default;
};

inline void PrintTo(const SliderReport& r, std::ostream* os) {
    *os << "{" << r.wParam << ", " << r.lParam << ", released " << r.released << ", value " << r.value << "}";
}

class PlayerTemplateDialog : public CDialog, public ISliderReportSink {
public:
    PlayerTemplateDialog() : CDialog(PlayerDialogTemplate()) { InitDialog(); }

    CBitmapButton* Button(int id) const { return qobject_cast<CBitmapButton*>(GetDlgItem(id)); }
    CTrackSlider* Slider(int id) const { return qobject_cast<CTrackSlider*>(GetDlgItem(id)); }

    long OnSld(int wParam, long lParam) override {
        const CTrackSlider* slider = Slider(wParam);
        reports.push_back({wParam, lParam, slider && slider->m_bReleased, slider ? slider->value() : -1});
        return 1;
    }

    std::vector<SliderReport> reports;
    std::vector<int> commands;

protected:
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override {
        if (control.kind == ControlKind::Button) return new CBitmapButton(control.caption, parent);
        if (control.kind == ControlKind::Trackbar) return new CTrackSlider(parent);
        return CDialog::CreateControl(control, parent);
    }
    void OnCommand(int id) override { commands.push_back(id); }
};

}  // namespace td::test
