#pragma once
// The report a CTrackSlider makes to the window it lives in.
//
// The window implements ISliderReportSink; the slider finds it as its top-level window at the
// time of each report and calls OnSld synchronously on the GUI thread, so the window has finished
// handling the report before the slider's mouse handler returns. The window may run a nested
// event loop inside OnSld (the play loop); the slider touches nothing of its own after the call.
//
// wParam is the slider's control number; lParam depends on the event:
//   volume slider (1087): left press -> 0; drag of the thumb -> the mouse x in the slider;
//                         left release -> the keyboard modifiers held at the release
//                         (int(Qt::KeyboardModifiers)), which the window does not use;
//   any other slider (the position slider 1039): left release only -> the release x in the
//                         slider's own coordinates, negative or past its width when the button
//                         was released outside it.
// The answer is ignored.
//
// The slider's own handling has moved the thumb before it reports (a page towards a press, or
// under a drag). For the position slider the window then puts the thumb on the film's place,
// also where the report does not move the film (a film just opened, nothing open).

namespace td {

class ISliderReportSink {
public:
    virtual long OnSld(int wParam, long lParam) = 0;

protected:
    ~ISliderReportSink() = default;
};

}  // namespace td
