// Row-vector matrices: translation in the fourth row, rotation about z in degrees, products.
#include <gtest/gtest.h>

#include "engine/base/Matrix.h"

namespace {

void expectRows(const Matrix4& m, const float (&want)[16], const char* name) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], want[i], 1e-5f) << name << " element " << i;
}

TEST(Matrix, HelpersBuildTheirRows) {
    const float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectRows(Matrix4::identity(), ident, "identity");
    const float trans[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1};
    expectRows(Matrix4::translation(3, -4, 5), trans, "translation");
    const float rot90[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectRows(Matrix4::rotation(90, 0, 0, 1), rot90, "rotation 90 about z");
    const float rotX90[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    expectRows(Matrix4::rotation(90, 1, 0, 0), rotX90, "rotation 90 about x");
}

TEST(Matrix, RowVectorsTurnCounterClockwiseInMathAxes) {
    // The point (1, 0) times a 90 degree turn lands on (0, 1).
    const Matrix4 r = Matrix4::rotation(90, 0, 0, 1);
    const float x = 1 * r.m[0] + 0 * r.m[4];
    const float y = 1 * r.m[1] + 0 * r.m[5];
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 1.0f, 1e-6f);
}

TEST(Matrix, ProductIsLeftTimesRight) {
    // R x T keeps T's translation untouched by R; T x R turns it.
    const Matrix4 r = Matrix4::rotation(90, 0, 0, 1);
    const Matrix4 t = Matrix4::translation(10, 0, 2);
    const Matrix4 rt = Matrix4::multiply(r, t);
    EXPECT_NEAR(rt.m[12], 10.0f, 1e-5f);
    EXPECT_NEAR(rt.m[13], 0.0f, 1e-5f);
    EXPECT_NEAR(rt.m[14], 2.0f, 1e-5f);
    const Matrix4 tr = Matrix4::multiply(t, r);
    EXPECT_NEAR(tr.m[12], 0.0f, 1e-5f);
    EXPECT_NEAR(tr.m[13], 10.0f, 1e-5f);
    EXPECT_EQ(rt.row(3), &rt.m[12]);
}

}  // namespace
