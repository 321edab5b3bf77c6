#pragma once
// The few pieces of MPEG-1/2 video syntax that the stream readers of this folder need: the start
// codes they look for, the frame rates a sequence header names, and the repeat-field flags by
// which a film is carried at a television rate (soft pulldown).

#include <array>
#include <cstdint>

namespace td::mpegvideo {

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kExtensionStart = 0xB5;

// Extensions (the high four bits of the byte after an extension start code).
constexpr int kSequenceExtension = 1;
constexpr int kPictureCodingExtension = 8;
constexpr int kFrameStructure = 3;

// Where the flags sit, counted from the first byte after the start code; every one of them is at
// a fixed place, so they can be read and changed without decoding anything.
constexpr int kFrameRateByte = 3;        // sequence header: aspect ratio (4 bits), frame_rate_code (4)
constexpr int kProgressiveSequenceByte = 1;  // sequence extension, bit 0x08
constexpr uint8_t kProgressiveSequenceBit = 0x08;
constexpr int kPictureFlagsByte = 3;     // picture coding extension: top_field_first 0x80 ...
constexpr uint8_t kRepeatFirstFieldBit = 0x02;  // ... repeat_first_field 0x02

// Pictures per second for a sequence header's frame_rate_code; 0 for a code that names none.
inline double FrameRateFromCode(int code)
{
    static constexpr std::array<double, 9> rates = {
        0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    return code > 0 && code < static_cast<int>(rates.size()) ? rates[code] : 0;
}

// The frame_rate_code of the film rate behind a television rate that soft pulldown fills with
// repeated fields (30000/1001 -> 24000/1001, 30 -> 24); 0 for any other code.
inline int FilmRateCode(int code)
{
    return code == 4 ? 1 : code == 5 ? 2 : 0;
}

// Soft pulldown: a film of 24 (or 24000/1001) pictures a second coded at the television's 30 (or
// 30000/1001) frames a second by marking every other picture "repeat the first field", so that
// pictures last three and two fields in turn (3:2). The pictures a stream stores are the film's;
// a second of them lasts 4/5 of the pictures its sequence header's rate says.
//
// The cadence is judged from the pictures a reader has seen: an interlaced sequence (not
// progressive_sequence) at 30000/1001 or 30 whose frame pictures repeat a field in at least
// kFilmShare of them. That takes in films whose pulldown starts after some pictures or pauses
// for a few (a cut in the cadence, a short stretch of video), which are then timed as film
// throughout; a stream of television pictures with an odd repeated field stays at its own rate.
class PulldownCadence {
public:
    static constexpr double kFilmShare = 0.4;  // 3:2 pulldown repeats a field in half the pictures

    void OnSequenceHeader(const uint8_t* after) { m_rateCode = after[kFrameRateByte] & 0x0F; }
    void OnSequenceExtension(const uint8_t* after)
    {
        m_progressiveSequence = (after[kProgressiveSequenceByte] & kProgressiveSequenceBit) != 0;
    }
    void OnPictureCodingExtension(const uint8_t* after)
    {
        if ((after[2] & 0x03) != kFrameStructure)
            return;
        ++m_framePictures;
        if (after[kPictureFlagsByte] & kRepeatFirstFieldBit)
            ++m_repeating;
    }
    void Add(const PulldownCadence& other)
    {
        if (m_rateCode == 0)
            m_rateCode = other.m_rateCode;
        m_progressiveSequence = m_progressiveSequence || other.m_progressiveSequence;
        m_framePictures += other.m_framePictures;
        m_repeating += other.m_repeating;
    }

    bool IsFilm() const
    {
        return !m_progressiveSequence && FilmRateCode(m_rateCode) != 0 && m_framePictures > 0 &&
               static_cast<double>(m_repeating) >= kFilmShare * static_cast<double>(m_framePictures);
    }
    // The pictures a second the film has: its rate when IsFilm(), else 0.
    double FilmRate() const { return IsFilm() ? FrameRateFromCode(FilmRateCode(m_rateCode)) : 0; }

private:
    int m_rateCode = 0;
    bool m_progressiveSequence = false;
    int64_t m_framePictures = 0;
    int64_t m_repeating = 0;
};

}  // namespace td::mpegvideo
