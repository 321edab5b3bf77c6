/*
 * Each function fills a parameter list on its own stack, ended by MPV_RENDER_PARAM_INVALID, and
 * makes one libmpv call with it. The pictures are drawn straight into the caller's image.
 */
#include "media/MpvSoftwareRender.h"

#include "media/MpvNames.h"

#include <QImage>

namespace td {

namespace n = mpvname;

MpvRenderContext CreateSoftwareRenderContext(mpv_handle* mpv, int& error)
{
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* render = nullptr;
    error = mpv_render_context_create(&render, mpv, params);
    return MpvRenderContext(error < 0 ? nullptr : render);
}

bool RenderSoftware(mpv_render_context* render, QImage& target)
{
    // libmpv writes through these numbers without seeing the QImage: a 16 x 16 target gives the
    // size {16, 16} and, at four bytes a pixel, a stride of 64.
    int size[2] = {target.width(), target.height()};
    size_t stride = static_cast<size_t>(target.bytesPerLine());
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>(n::kSwFormatRgb32)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, target.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(render, params) >= 0;
}

void SkipPicture(mpv_render_context* render)
{
    int skip = 1;
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // When libmpv refuses to skip, the picture is drawn into a tiny throwaway image instead, so
    // that it is still taken.
    if (mpv_render_context_render(render, params) < 0) {
        QImage scratch(16, 16, QImage::Format_RGB32);
        RenderSoftware(render, scratch);
    }
}

}  // namespace td
