// 4×4 single-precision matrices, row-major (element (r, c) at 4r + c), applied to row vectors:
// p' = p × M, translation in elements 12..14, products read left to right (W × V × P). Builders
// are left-handed and map depth near..far onto 0..1. No state, no allocation, no errors: a
// degenerate projection gives the identity, a degenerate look-at non-finite elements.
#pragma once

struct Matrix
{
    float m[16];
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};

Matrix Matrix_Identity();
Matrix Matrix_Multiply(const Matrix& a, const Matrix& b);
// out = a × b; out must be a third matrix.
void Matrix_MultiplyInto(Matrix* out, const Matrix& a, const Matrix& b);
void Matrix_BuildLookAt(Matrix* out, const float eye[3], const float at[3], const float up[3]);
// Degrees.
void Matrix_BuildRotationZ(Matrix* out, float angle);
// Radians.
void Matrix_BuildPerspectiveFov(Matrix* out, float fov, float aspect, float zNear, float zFar);
void Matrix_BuildPerspective(Matrix* out, float width, float height, float zNear, float zFar);
void Matrix_BuildOrtho(Matrix* out, float width, float height, float zNear, float zFar);
// In place; false (and the matrix unchanged) when the determinant is 0.
bool Matrix_Inverse(Matrix* matrix);
// (x, y, z, w) × m.
void Matrix_TransformPoint(const Matrix& m, const float in[4], float out[4]);
