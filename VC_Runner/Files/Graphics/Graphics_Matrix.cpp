/*
 * Builds, multiplies and inverts matrices and applies them to points. Every builder sets all
 * sixteen elements of the caller's matrix, so its old contents don't matter. The three projection
 * builders share one argument test and fall back to the identity. Multiplying and transforming
 * write their result while still reading the inputs, whereas the inverse gathers its result in a
 * local array first.
 */
#include "Graphics/Graphics_Matrix.h"

#include <cmath>

namespace
{
// Pi divided by 180.
constexpr float kDegreesToRadians = 0.017453292f;

void MatrixNormalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void MatrixCross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float MatrixDot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Matrix has no default values, so a plain local one holds indeterminate elements until this loop
// clears them. The builders then set just the non-zero ones.
Matrix MatrixZero()
{
    Matrix out;
    for (float& e : out.m)
        e = 0;
    return out;
}

// These are the values that would make a builder divide by zero: a zero size or aspect, a zero
// field of view (its tangent is 0), or equal planes. The comparisons are exact.
bool MatrixProjectionDegenerate(float first, float second, float zNear, float zFar)
{
    return first == 0 || second == 0 || zNear == zFar;
}
} // namespace

Matrix Matrix_Identity()
{
    Matrix out = MatrixZero();
    out[0] = out[5] = out[10] = out[15] = 1;
    return out;
}

Matrix Matrix_Multiply(const Matrix& a, const Matrix& b)
{
    Matrix out;
    Matrix_MultiplyInto(&out, a, b);
    return out;
}

void Matrix_MultiplyInto(Matrix* out, const Matrix& a, const Matrix& b)
{
    // Elements are stored while a and b are still being read. If out were a, writing element 0
    // would spoil the input for element 1.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] +
                                a[4 * r + 3] * b[12 + c];
}

void Matrix_BuildLookAt(Matrix* out, const float eye[3], const float at[3], const float up[3])
{
    float f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    // When eye equals at, the length is 0 and the division makes the elements NaN.
    MatrixNormalise(f);
    float r[3];
    // Up × forward gives the right axis: (0, 1, 0) × (0, 0, 1) = (1, 0, 0). An up vector parallel
    // to the view direction gives a zero vector here.
    MatrixCross(up, f, r);
    MatrixNormalise(r);
    float v[3];
    // The given up vector need not be perpendicular to the view, so the true up axis is rebuilt
    // from the other two.
    MatrixCross(f, r, v);
    MatrixNormalise(v);
    Matrix& m = *out;
    // The axes go into columns, so a row vector is dotted with each of them. The last row moves
    // the eye to the origin: with eye (0, 0, -10) looking at (0, 0, 0), element 14 is 10 and the
    // target lands at depth 10.
    m[0] = r[0], m[1] = v[0], m[2] = f[0], m[3] = 0;
    m[4] = r[1], m[5] = v[1], m[6] = f[1], m[7] = 0;
    m[8] = r[2], m[9] = v[2], m[10] = f[2], m[11] = 0;
    m[12] = -MatrixDot(eye, r), m[13] = -MatrixDot(eye, v), m[14] = -MatrixDot(eye, f), m[15] = 1;
}

void Matrix_BuildRotationZ(Matrix* out, float angle)
{
    // With row vectors, 90 degrees turns (1, 0) into (0, -1).
    const float s = std::sin(angle * kDegreesToRadians);
    const float c = std::cos(angle * kDegreesToRadians);
    *out = MatrixZero();
    (*out)[0] = c;
    (*out)[1] = -s;
    (*out)[4] = s;
    (*out)[5] = c;
    (*out)[10] = 1;
    (*out)[15] = 1;
}

void Matrix_BuildPerspectiveFov(Matrix* out, float fov, float aspect, float zNear, float zFar)
{
    if (MatrixProjectionDegenerate(fov, aspect, zNear, zFar))
    {
        *out = Matrix_Identity();
        return;
    }
    // The field of view is the vertical one: pi / 2 gives a y scale of 1, and x is further divided
    // by the aspect. Element 11 copies view z into w. With planes 1 and 101, elements 10 and 14
    // are 1.01 and -1.01, so z = 1 gives depth 0 and z = 101 gives 101 / 101 = 1.
    const float y = 1.0f / std::tan(fov / 2);
    *out = MatrixZero();
    (*out)[0] = y / aspect;
    (*out)[5] = y;
    (*out)[10] = zFar / (zFar - zNear);
    (*out)[11] = 1;
    (*out)[14] = -zNear * zFar / (zFar - zNear);
}

// Width and height are measured on the near plane: a point at x = width / 2, z = zNear gets x and
// w both equal to zNear, which divides to 1.
void Matrix_BuildPerspective(Matrix* out, float width, float height, float zNear, float zFar)
{
    if (MatrixProjectionDegenerate(width, height, zNear, zFar))
    {
        *out = Matrix_Identity();
        return;
    }
    *out = MatrixZero();
    (*out)[0] = 2 * zNear / width;
    (*out)[5] = 2 * zNear / height;
    (*out)[10] = zFar / (zFar - zNear);
    (*out)[11] = 1;
    (*out)[14] = -zNear * zFar / (zFar - zNear);
}

// Here w stays 1, so depth is linear: with planes 1 and 101, z = 51 gives 0.51 - 0.01 = 0.5.
void Matrix_BuildOrtho(Matrix* out, float width, float height, float zNear, float zFar)
{
    if (MatrixProjectionDegenerate(width, height, zNear, zFar))
    {
        *out = Matrix_Identity();
        return;
    }
    *out = MatrixZero();
    (*out)[0] = 2 / width;
    (*out)[5] = 2 / height;
    (*out)[10] = 1 / (zFar - zNear);
    (*out)[14] = zNear / (zNear - zFar);
    (*out)[15] = 1;
}

bool Matrix_Inverse(Matrix* matrix)
{
    const float* m = matrix->m;
    // m points into the caller's matrix and every cofactor needs the original elements, so the
    // results collect here first. The array holds the transposed cofactors, not yet divided by the
    // determinant.
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expanded along elements 0..3 (the first row) with their cofactors.
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact 0 is refused; a tiny determinant goes on and scales the result by a very large
    // factor.
    if (determinant == 0) return false;
    const float scale = 1.0f / determinant;
    for (int i = 0; i < 16; ++i)
        matrix->m[i] = inv[i] * scale;
    return true;
}

void Matrix_TransformPoint(const Matrix& m, const float in[4], float out[4])
{
    // in and out must be different arrays, since out[0] is written before in[0] is read for the
    // next column. No division by w takes place; out[3] hands it to the caller.
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + in[3] * m[12 + c];
}
