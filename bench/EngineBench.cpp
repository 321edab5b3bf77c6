// td-bench-engine: in-process latencies of the libmpv engine, for bench/run-bench.
//
//   td-bench-engine CLIP [google benchmark options]
//
// CLIP is a clip made by scripts/make-test-media (clip352.mpg): each picture carries its frame
// number, so a seek counts as done only when the picture drawn shows the asked frame.
//   Open/*       Load of the file until picture size and length are known: the engine against a
//                bare libmpv instance (the same instance reused, as the engine reuses its own).
//                Open/paired_medians takes the two in turns and reports the medians and ratio.
//   Seek/*       exact seek to a far frame, one frame step forward, one frame step back: from the
//                call until the drawn picture shows the target. Only that part is timed.

#include "media/MpvEngine.h"
#include "support/FrameStrip.h"

#include <benchmark/benchmark.h>
#include <mpv/client.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

QString g_clip;

// The engine with a picture taker that records when a new picture is ready.
struct EngineRig {
    td::MpvEngine engine;
    QImage picture{352, 240, QImage::Format_RGB32};
    bool fresh = false;

    EngineRig() {
        engine.SetFrameReadyCallback([this] { fresh = true; });
    }
    // Lets events run until the drawn picture shows the frame; false after 3 s.
    bool WaitForFrame(int frame) {
        QElapsedTimer clock;
        clock.start();
        QTimer guard;  // wakes the wait up now and then, should no event come
        guard.start(50);
        while (clock.elapsed() < 3000) {
            if (fresh) {
                fresh = false;
                engine.RenderFrame(picture);
                if (td::test::ReadFrameNumber(picture) == frame) return true;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return false;
    }
    // Seeks and waits, untimed: the starting point of a measurement.
    bool Place(int frame) {
        engine.SeekFrame(frame);
        return WaitForFrame(frame);
    }
};

EngineRig& Rig() {
    static std::unique_ptr<EngineRig> rig;
    if (!rig) {
        rig = std::make_unique<EngineRig>();
        if (!rig->engine.Load(g_clip).ok) std::fprintf(stderr, "td-bench-engine: cannot load the clip\n");
    }
    return *rig;
}

// Each open benchmark opens the clip once untimed first: the first open of a player also starts
// its audio output (on this machine every output is tried before the null one) and loads the
// decoders' libraries, which later opens reuse.
void OpenEngine(benchmark::State& state) {
    td::MpvEngine engine;
    engine.Load(g_clip);
    for (auto _ : state) {
        const td::LoadResult result = engine.Load(g_clip);
        if (!result.ok || engine.VideoWidth() <= 0 || engine.DurationSeconds() <= 0) {
            state.SkipWithError("load failed");
            break;
        }
    }
}

// A bare libmpv instance: load, wait for the file to be open, read picture size and length.
// waitForPicture: also wait for the first decoded picture, as the engine does.
// nullAudio: audio straight to the null output; otherwise libmpv's own choice of output with the
// fall-back to null, as the engine has it (on a machine without sound every output is tried).
class BareLibmpv {
public:
    BareLibmpv(bool waitForPicture, bool nullAudio) : m_mpv(mpv_create()), m_waitForPicture(waitForPicture) {
        if (nullAudio) mpv_set_option_string(m_mpv, "ao", "null");
        for (const char* option : {"config=no", "terminal=no", "idle=yes", "pause=yes", "keep-open=yes", "vo=null",
                                   "audio-fallback-to-null=yes", "load-scripts=no", "ytdl=no", "osc=no"}) {
            const QByteArray pair(option);
            const int eq = pair.indexOf('=');
            mpv_set_option_string(m_mpv, pair.left(eq).constData(), pair.mid(eq + 1).constData());
        }
        mpv_initialize(m_mpv);
    }
    ~BareLibmpv() { mpv_terminate_destroy(m_mpv); }
    BareLibmpv(const BareLibmpv&) = delete;
    BareLibmpv& operator=(const BareLibmpv&) = delete;

    bool Open(const QString& clip) {
        const QByteArray path = clip.toUtf8();
        const char* command[] = {"loadfile", path.constData(), "replace", nullptr};
        mpv_command(m_mpv, command);
        bool loaded = false;
        for (;;) {
            mpv_event* event = mpv_wait_event(m_mpv, 5);
            if (event->event_id == MPV_EVENT_NONE || event->event_id == MPV_EVENT_END_FILE) {
                if (event->event_id == MPV_EVENT_END_FILE &&
                    static_cast<mpv_event_end_file*>(event->data)->reason != MPV_END_FILE_REASON_ERROR)
                    continue;  // the previous file closing
                break;
            }
            if (event->event_id == MPV_EVENT_FILE_LOADED) loaded = true;
            if (loaded && (!m_waitForPicture || event->event_id == MPV_EVENT_PLAYBACK_RESTART)) break;
        }
        int64_t width = 0, height = 0;
        double duration = 0;
        mpv_get_property(m_mpv, "width", MPV_FORMAT_INT64, &width);
        mpv_get_property(m_mpv, "height", MPV_FORMAT_INT64, &height);
        mpv_get_property(m_mpv, "duration", MPV_FORMAT_DOUBLE, &duration);
        return loaded && width > 0 && duration > 0;
    }

private:
    mpv_handle* m_mpv;
    bool m_waitForPicture;
};

void OpenBare(benchmark::State& state, bool waitForPicture, bool nullAudio) {
    BareLibmpv bare(waitForPicture, nullAudio);
    bare.Open(g_clip);
    for (auto _ : state) {
        if (!bare.Open(g_clip)) {
            state.SkipWithError("bare load failed");
            break;
        }
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The engine's Load and the bare load to its first picture taken in turns, one of each per
// iteration, so that both meet the same moments of a shared machine; the medians of each and
// their ratio are reported as counters. Timed separate runs of the two drift apart by more than
// the margin the target leaves.
void OpenPaired(benchmark::State& state) {
    td::MpvEngine engine;
    BareLibmpv bare(true, false);
    engine.Load(g_clip);
    bare.Open(g_clip);
    std::vector<double> engineMs, bareMs;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        const bool engineOk = engine.Load(g_clip).ok;
        engineMs.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        const bool bareOk = bare.Open(g_clip);
        bareMs.push_back(clock.nsecsElapsed() / 1e6);
        if (!engineOk || !bareOk) {
            state.SkipWithError("load failed");
            break;
        }
        state.SetIterationTime((engineMs.back() + bareMs.back()) / 1e3);
    }
    if (engineMs.empty()) return;
    const double engineMedian = Median(engineMs), bareMedian = Median(bareMs);
    state.counters["engine_ms"] = engineMedian;
    state.counters["bare_first_picture_ms"] = bareMedian;
    state.counters["ratio"] = engineMedian / bareMedian;
}

// Times one seek per iteration from a starting frame to a target frame.
template <typename Pick>
void TimedSeeks(benchmark::State& state, Pick pick) {
    EngineRig& rig = Rig();
    double worst = 0;
    int index = 0;
    for (auto _ : state) {
        const auto [from, to] = pick(index++);
        if (from >= 0 && !rig.Place(from)) {
            state.SkipWithError("could not place the start");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        rig.engine.SeekFrame(to);
        if (!rig.WaitForFrame(to)) {
            state.SkipWithError("the target picture never showed");
            break;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}

// Starting points spread over the clip (150 pictures), some right after a group-of-pictures start.
constexpr int kStarts[] = {1, 16, 31, 46, 61, 75, 90, 105, 119, 134, 148, 7, 58, 97, 123};
constexpr int kStartCount = sizeof(kStarts) / sizeof(kStarts[0]);

void SeekExact(benchmark::State& state) {
    // Far jumps, each from where the one before landed.
    TimedSeeks(state, [](int i) {
        return std::pair{-1, kStarts[(i * 7) % kStartCount]};
    });
}
void StepForward(benchmark::State& state) {
    TimedSeeks(state, [](int i) {
        const int from = kStarts[i % kStartCount] - 1;
        return std::pair{from, from + 1};
    });
}
void StepBack(benchmark::State& state) {
    TimedSeeks(state, [](int i) {
        const int from = kStarts[i % kStartCount];
        return std::pair{from, from - 1};
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::fprintf(stderr, "usage: td-bench-engine CLIP [benchmark options]\n");
        return 2;
    }
    g_clip = QString::fromLocal8Bit(argv[1]);
    // The clip is ours; the rest goes to Google Benchmark.
    argv[1] = argv[0];
    ++argv;
    --argc;

    benchmark::RegisterBenchmark("Open/paired_medians", OpenPaired)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
    benchmark::RegisterBenchmark("Open/engine", OpenEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
    for (const bool nullAudio : {false, true})
        for (const bool picture : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("Open/bare_libmpv") + (picture ? "_first_picture" : "") + (nullAudio ? "_ao_null" : ""))
                    .c_str(),
                [=](benchmark::State& s) { OpenBare(s, picture, nullAudio); })
                ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
    benchmark::RegisterBenchmark("Seek/exact", SeekExact)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(90);
    benchmark::RegisterBenchmark("Seek/step_forward", StepForward)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(90);
    benchmark::RegisterBenchmark("Seek/step_back", StepBack)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(90);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
