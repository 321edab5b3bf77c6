#pragma once
// libmpv's core as the engine holds it: owning holders that free each libmpv object the one right
// way, the start-up of an embedded core with our options, and typed property access.
//
// Destroy order: the render context must be freed before the core it belongs to (the other order
// aborts). An owner declares its MpvHandle before its MpvRenderContext, so that members going in
// reverse order of declaration free them right.
//
// Threading: as libmpv's client API (any thread); the engine uses all of this on the GUI thread.

#include <QString>

#include <mpv/client.h>
#include <mpv/render.h>

#include <cstdint>
#include <memory>

namespace td {

struct MpvHandleFree {
    void operator()(mpv_handle* mpv) const { mpv_terminate_destroy(mpv); }
};
// The core; destroyed with mpv_terminate_destroy.
using MpvHandle = std::unique_ptr<mpv_handle, MpvHandleFree>;

struct MpvRenderContextFree {
    void operator()(mpv_render_context* render) const
    {
        // No update may arrive for an owner that is going away.
        mpv_render_context_set_update_callback(render, nullptr, nullptr);
        mpv_render_context_free(render);
    }
};
// A render context of a core; must go before that core.
using MpvRenderContext = std::unique_ptr<mpv_render_context, MpvRenderContextFree>;

// A node libmpv filled in (a command's result); its contents are freed with it.
class MpvNode {
public:
    MpvNode() = default;
    ~MpvNode() { mpv_free_node_contents(&m_node); }
    MpvNode(const MpvNode&) = delete;
    MpvNode& operator=(const MpvNode&) = delete;

    mpv_node* get() { return &m_node; }
    const mpv_node& operator*() const { return m_node; }

private:
    mpv_node m_node{};
};

// A string libmpv allocated; freed with mpv_free.
struct MpvStringFree {
    void operator()(char* text) const { mpv_free(text); }
};
using MpvString = std::unique_ptr<char, MpvStringFree>;

// Creates and initialises a core configured as an embedded player (no configuration, scripts,
// key bindings or on-screen controller of its own, paused, our own stream protocols). Null with
// the reason in `error` when libmpv cannot start.
MpvHandle CreateEmbeddedMpv(QString& error);

// Typed property access; a property libmpv does not have gives the fallback.
bool GetFlag(mpv_handle* mpv, const char* name);
double GetDouble(mpv_handle* mpv, const char* name, double fallback);
int64_t GetInt(mpv_handle* mpv, const char* name, int64_t fallback);
void SetFlag(mpv_handle* mpv, const char* name, bool value);
void SetDouble(mpv_handle* mpv, const char* name, double value);
// Plays at `rate` (1 is normal speed) with the sound's pitch kept: the tempo filter is in the
// audio chain while the rate is not 1, and out of it at 1. Rates of 0 or less are ignored.
void SetPlaybackRate(mpv_handle* mpv, double rate);
// The value of an option as text ("" when unknown).
QString OptionString(mpv_handle* mpv, const char* name);

}  // namespace td
