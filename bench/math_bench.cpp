// The math calls a fighter makes many times per frame: rotation builds, products, point
// transforms, and the triangle test the stage collision runs per face.
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"

#include <benchmark/benchmark.h>

namespace {
void BM_RotationAndTransform(benchmark::State& state) {
    CkldVector3 p = CkldVector3::Make(1, 2, 3);
    float angle = 0.0f;
    for (auto _ : state) {
        CkldMatrix m;
        m.SetRotationAngles(angle, angle * 0.5f, angle * 0.25f);
        CkldVector3 q = p.Transformed(m);
        benchmark::DoNotOptimize(q);
        angle += 1.0f;
    }
}
BENCHMARK(BM_RotationAndTransform);

void BM_MatrixProduct(benchmark::State& state) {
    CkldMatrix a, b;
    a.SetRotationAngles(10, 20, 30);
    b.SetTranslationXYZ(1, 2, 3);
    for (auto _ : state) {
        a *= b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_MatrixProduct);

void BM_SegmentTriangle(benchmark::State& state) {
    const CkldVector3 a = CkldVector3::Make(0, 0, 0), b = CkldVector3::Make(0, 0, 2),
                      c = CkldVector3::Make(2, 0, 0);
    CkldVector3 start = CkldVector3::Make(0.5f, 1, 0.5f), end = CkldVector3::Make(0.5f, -1, 0.5f), hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IntersectSegmentTriangle(&end, &start, &a, &b, &c, &hit));
        start.x += 1e-7f;
    }
}
BENCHMARK(BM_SegmentTriangle);
} // namespace

BENCHMARK_MAIN();
