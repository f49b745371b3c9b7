// The bench program's one GL view: headless (Mesa's llvmpipe through SDL's offscreen driver),
// made on first use and kept to the end, since GL drivers are never unloaded mid-run.
#pragma once

#include "engine/cocoa/CCGeometry.h"
#include "engine/platform/linux/EAGLView.h"

namespace bench_support {

// The view, made with the given frame on the first call that succeeds (later sizes are
// ignored); null when there is no GL.
inline engine::EAGLView* headlessView(float width, float height) {
    static engine::EAGLView* view = nullptr;
    if (!view) {
        engine::EAGLView::setHeadless(true);
        view = engine::EAGLView::viewWithFrame(engine::CCRect(0, 0, width, height), kEAGLColorFormatRGBA8, 0);
        if (view) view->retain();
    }
    return view;
}

}  // namespace bench_support
