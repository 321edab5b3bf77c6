#include "media/VideoSurface.h"

#include "media/SoftwareVideoSurface.h"
#include "media/X11VideoSurface.h"
#include "platform/X11Pixels.h"

#include <QtGlobal>

namespace td {

std::unique_ptr<IVideoSurface> CreateVideoSurface(QWidget& control) {
    // TD_VIDEO_SURFACE=software keeps Qt's painting on X11 too: for comparisons, and for a
    // display where direct pictures misbehave.
    if (qgetenv("TD_VIDEO_SURFACE") != "software" && CanPutPixelsDirectly() && CanSharePicturesWithDisplay())
        return std::make_unique<X11VideoSurface>(control);
    return std::make_unique<SoftwareVideoSurface>(control);
}

}  // namespace td
