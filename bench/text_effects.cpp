// Text images per second for a 200x50 label with a shadow and an outline, as a label
// draws one: the whole path from text to premultiplied pixels (layout, glyphs, stroke,
// shadow blur, composition). The argument is the shadow's blur.
#include <benchmark/benchmark.h>

#include "engine/platform/CCImage.h"

using engine::CCImage;

namespace {

bool renderLabel(CCImage& image, float blur) {
    return image.initWithStringShadowStroke("Lantern 42", 200, 50, CCImage::kAlignCenter, "DejaVu Sans", 32,
                                            1, 0.8f, 0.2f, true, 3, -3, 1, blur, true, 0.5f, 0.1f, 0.05f,
                                            1.5f);
}

void BM_TextShadowOutline(benchmark::State& state) {
    const float blur = static_cast<float>(state.range(0));
    {
        CCImage warm;  // font lookup and face loading happen once per process
        if (!renderLabel(warm, blur)) state.SkipWithError("text did not render");
    }
    for (auto _ : state) {
        CCImage image;
        benchmark::DoNotOptimize(renderLabel(image, blur));
        benchmark::DoNotOptimize(image.getData());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["images_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TextShadowOutline)->Arg(0)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
