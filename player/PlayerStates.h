#pragma once
// Names for the numbers the player window keeps its state in. The members stay plain integers
// with these values (other code and the tests read them); the names say what each value means,
// so that no handler compares a member with a bare number.
//
// The window's transport state is not the media control's play state: the control answers
// PlayState with its own values (CMediaPlayer::PlayStateValue: 0 stopped, 1 paused, 2 playing),
// the window counts 1 stopped, 2 playing, 3 just opened, 4 paused. Window members are compared
// only with the names below, the control's answer only with the control's names, so each number
// has one meaning wherever it is read.

namespace td {

// m_nPlayState: the window's transport state.
namespace PlayState {
inline constexpr int kStopped = 1;
inline constexpr int kPlaying = 2;
inline constexpr int kJustOpened = 3;  // opened and not yet played
inline constexpr int kPaused = 4;      // also after any seeking command
}  // namespace PlayState

// m_nSizeMode, m_nAppliedSizeMode and m_nSizeModeBeforeFull: the display size. The first two are
// also the picture's scale factor in the window size arithmetic.
namespace SizeMode {
inline constexpr int kVideoSize = 1;
inline constexpr int kDoubleSize = 2;
inline constexpr int kFullScreen = 5;
}  // namespace SizeMode

// UpdateTransportButtons(code): every transport button is enabled, then the one button of the
// command that called is disabled (none for the frame steps and for any other code).
namespace TransportCode {
inline constexpr int kPlay = 1;         // disables Play
inline constexpr int kPause = 2;        // disables Pause (Pause, and a slider seek while playing)
inline constexpr int kOpen = 3;         // disables Stop (Open, Video CD)
inline constexpr int kFastRewind = 4;   // disables FR
inline constexpr int kStepBack = 5;     // disables none
inline constexpr int kStepForward = 6;  // disables none
inline constexpr int kFastForward = 7;  // disables FF
}  // namespace TransportCode

// The two frame steps.
enum class StepKind { Back, Forward };

}  // namespace td
