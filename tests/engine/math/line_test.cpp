/*
 * Exercises the line type's optional-point constructor, its assignment and its operators. Sums and
 * differences work on the two endpoints separately, whereas multiplying by a number keeps the
 * start fixed and moves the end along the segment.
 */
#include "engine/math/line.h"

#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
TEST(LineTest, ConstructsFromOptionalPoints) {
    CkldVector3 e = V(4, 5, 6), s = V(1, 2, 3);
    CkldLine zero, onlyEnd(nullptr, &e), both(&s, &e);
    // A point that is not supplied, or is passed as null, becomes the origin.
    ExpectNear(zero.start, V(0, 0, 0), 0.0f);
    ExpectNear(zero.end, V(0, 0, 0), 0.0f);
    ExpectNear(onlyEnd.start, V(0, 0, 0), 0.0f);
    ExpectNear(onlyEnd.end, e, 0.0f);
    ExpectNear(both.start, s, 0.0f);
    CkldLine copy;
    copy.Assign(both);
    ExpectNear(copy.end, e, 0.0f);
}

TEST(LineTest, ArithmeticTable) {
    CkldLine a = CkldLine::Make(V(1, 1, 1), V(1, 1, 5)), b = CkldLine::Make(V(1, 2, 3), V(4, 5, 6));
    struct Row {
        const char* name;
        CkldLine got, want;
    } rows[] = {
        {"sum", a + b, CkldLine::Make(V(2, 3, 4), V(5, 6, 11))},
        {"difference", a - b, CkldLine::Make(V(0, -1, -2), V(-3, -4, -1))},
        {"scaled about start", a * 0.5f, CkldLine::Make(V(1, 1, 1), V(1, 1, 3))},
        {"scaled by minus one", a * -1.0f, CkldLine::Make(V(1, 1, 1), V(1, 1, -3))},
        {"collapsed", a * 0.0f, CkldLine::Make(V(1, 1, 1), V(1, 1, 1))},
        {"coincident points stay", CkldLine::Make(V(2, 2, 2), V(2, 2, 2)) * 7.0f,
         CkldLine::Make(V(2, 2, 2), V(2, 2, 2))},
    };
    // Scaling gives start + (end - start) * factor: z runs from 1 to 5, so 0.5 ends at 1 + 4 * 0.5
    // = 3 and -1 at 1 - 4 = -3.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ExpectNear(r.got.start, r.want.start);
        ExpectNear(r.got.end, r.want.end);
    }
}
} // namespace
