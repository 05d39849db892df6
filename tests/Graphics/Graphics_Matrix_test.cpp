// Matrix maths: builders, products and the inverse.
#include <gtest/gtest.h>

#include <cmath>

#include "Graphics/Graphics_Matrix.h"

namespace
{
// The offset sits in elements 12 to 14, the layout for points multiplied as rows from the left.
Matrix Translation(float x, float y, float z)
{
    Matrix m = Matrix_Identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

// Compares without a tolerance. Negative zero still equals zero here, so a sign on a zero element
// goes unnoticed, while a NaN fails.
bool IsIdentity(const Matrix& m)
{
    const Matrix identity = Matrix_Identity();
    for (int i = 0; i < 16; ++i)
        if (m[i] != identity[i]) return false;
    return true;
}
} // namespace

TEST(Matrix, OrthoElements)
{
    Matrix m;
    Matrix_BuildOrtho(&m, 640, 480, 0, 32000);
    // 2 / 640 = 0.003125: the 640 units of width span the clip range from -1 to 1.
    EXPECT_FLOAT_EQ(m[0], 0.003125f);
    EXPECT_FLOAT_EQ(m[5], 2.0f / 480);
    EXPECT_FLOAT_EQ(m[10], 1.0f / 32000);
    EXPECT_EQ(m[14], 0.0f);
    // The equality above cannot see the sign, because -0.0 == 0.0, hence the separate signbit
    // check.
    EXPECT_TRUE(std::signbit(m[14])) << "0 / (0 - 32000) is negative zero";
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[11], 0.0f);
}

TEST(Matrix, ProjectionBuildersGiveTheIdentityForDegenerateArguments)
{
    struct Case
    {
        float first, second, zNear, zFar;
    };
    // The rows make one argument degenerate at a time: first is 0, second is 0, then near equals
    // far. The field of view builder takes the same numbers as angle and aspect rather than width
    // and height.
    const Case cases[] = {{0, 480, 1, 100}, {640, 0, 1, 100}, {640, 480, 5, 5}};
    for (const Case& c : cases)
    {
        Matrix ortho, perspective, fov;
        Matrix_BuildOrtho(&ortho, c.first, c.second, c.zNear, c.zFar);
        Matrix_BuildPerspective(&perspective, c.first, c.second, c.zNear, c.zFar);
        Matrix_BuildPerspectiveFov(&fov, c.first, c.second, c.zNear, c.zFar);
        EXPECT_TRUE(IsIdentity(ortho)) << c.first << " " << c.second << " " << c.zNear;
        EXPECT_TRUE(IsIdentity(perspective)) << c.first << " " << c.second << " " << c.zNear;
        EXPECT_TRUE(IsIdentity(fov)) << c.first << " " << c.second << " " << c.zNear;
    }
}

TEST(Matrix, PerspectiveMapsNearAndFarOntoZeroAndOne)
{
    Matrix m;
    // This builder takes radians, unlike the rotation builder, which takes degrees. For a right
    // angle the scale is 1 / tan(45 degrees) = 1, and the aspect of 1 gives both axes the same
    // scale.
    Matrix_BuildPerspectiveFov(&m, 3.14159265f / 2, 1, 1, 100);
    EXPECT_NEAR(m[0], 1, 1e-6);
    EXPECT_NEAR(m[5], 1, 1e-6);
    for (float z : {1.0f, 100.0f})
    {
        const float p[4] = {0, 0, z, 1};
        float out[4];
        Matrix_TransformPoint(m, p, out);
        // Depth is known only after dividing by w: z = 1 must land on 0 and z = 100 on 1.
        EXPECT_NEAR(out[2] / out[3], z == 1 ? 0 : 1, 1e-6) << z;
    }
}

TEST(Matrix, RotationZNinetyDegrees)
{
    Matrix m;
    Matrix_BuildRotationZ(&m, 90);
    EXPECT_EQ(m[1], -1.0f);
    EXPECT_EQ(m[4], 1.0f);
    // Repeats the degrees-to-radians step in single precision, so the cosine can be compared for
    // exact equality.
    const float c = std::cos(90 * 0.017453292f);
    EXPECT_EQ(m[0], c);
    EXPECT_EQ(m[5], c);
    EXPECT_NE(m[0], 0.0f) << "the single-precision cosine is of order 1e-8, not 0";
    EXPECT_LT(std::fabs(m[0]), 1e-6f);
}

TEST(Matrix, LookAtDownTheZAxisIsATranslation)
{
    const float eye[3] = {320, 240, -16000};
    const float at[3] = {320, 240, 0};
    const float up[3] = {0, 1, 0};
    Matrix m;
    Matrix_BuildLookAt(&m, eye, at, up);
    // With no turn to make, the view is the negated eye position: the eye z of -16000 becomes
    // +16000.
    const Matrix expected = Translation(-320, -240, 16000);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << "element " << i;
}

TEST(Matrix, ProductsComposeLeftToRight)
{
    const Matrix t = Translation(10, 0, 0);
    Matrix r;
    Matrix_BuildRotationZ(&r, 90);
    const Matrix a = Matrix_Multiply(Matrix_Identity(), t);
    const Matrix b = Matrix_Multiply(t, Matrix_Identity());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(a[i], t[i]);
        EXPECT_EQ(b[i], t[i]);
    }
    // Translate then rotate moves the origin to (10, 0) and turns it to (0, -10); the other
    // order leaves the rotated origin at (10, 0).
    const float origin[4] = {0, 0, 0, 1};
    float out[4];
    // The tolerance is needed because the cosine of 90 degrees is not quite 0, which leaves a tiny
    // x after the turn.
    Matrix_TransformPoint(Matrix_Multiply(t, r), origin, out);
    EXPECT_NEAR(out[0], 0, 1e-5);
    EXPECT_NEAR(out[1], -10, 1e-5);
    Matrix_TransformPoint(Matrix_Multiply(r, t), origin, out);
    EXPECT_NEAR(out[0], 10, 1e-5);
    EXPECT_NEAR(out[1], 0, 1e-5);
}

TEST(Matrix, InverseUndoesAnInvertibleMatrixAndLeavesASingularOne)
{
    Matrix r;
    Matrix_BuildRotationZ(&r, 30);
    Matrix ortho;
    Matrix_BuildOrtho(&ortho, 640, -480, 1, 32000);
    // Mixes rotation, offset and a flipped, scaled projection, so the inverse cannot pass by
    // handling just one simple kind of matrix.
    const Matrix m = Matrix_Multiply(Matrix_Multiply(r, Translation(5, -7, 3)), ortho);
    // The inverse is written over its argument, so a copy is inverted and m stays whole for the
    // product.
    Matrix inverse = m;
    ASSERT_TRUE(Matrix_Inverse(&inverse));
    const Matrix product = Matrix_Multiply(m, inverse);
    const Matrix identity = Matrix_Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], identity[i], 1e-5) << "element " << i;

    Matrix singular = Translation(1, 2, 3);
    singular[10] = 0; // the z column is zero
    const Matrix before = singular;
    // A caller may ignore the false result and keep using the matrix, since a failed inverse must
    // leave its elements as they were.
    EXPECT_FALSE(Matrix_Inverse(&singular));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(singular[i], before[i]);
}
