// The draw colour and alpha, the circle tables and the shape cores behind the draw_ built-ins
// (points, lines, thick lines, triangles, rectangles, ellipses, round rectangles, arrows, buttons,
// health bars) and the user primitive builder. Every shape goes to the vertex batch with the white
// default texture, already in room coordinates at the current depth.
#pragma once

#include <cstdint>

constexpr int32_t PRIM_MAX_VERTICES = 1001;

void GR_SetColour(uint32_t colour);
void GR_SetAlpha(double alpha);
uint32_t GR_GetColour();
double GR_GetAlpha();
uint32_t GR_MakeRGB(int32_t r, int32_t g, int32_t b);
// The four corner colours of a texture quad (corner ids in the low red and blue bits when the
// option is on).
const uint32_t* GR_QuadColours(uint32_t colour, double alpha);
void GR_SetCornerIdOption(bool on);
bool GR_GetCornerIdOption();

void GR_SetCirclePrecision(int32_t n);
int32_t GR_GetCirclePrecision();
void GR_InitCircleTable();
const float* GR_GetCircleCos();
const float* GR_GetCircleSin();

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(uint32_t colour, float x, float y);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float w);
void GR_Draw_LineWidthColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float w);
void GR_Draw_Triangle(bool outline, float x1, float y1, float x2, float y2, float x3, float y3);
void GR_Draw_TriangleColour(uint32_t c1, uint32_t c2, uint32_t c3, bool outline, float x1, float y1, float x2,
                            float y2, float x3, float y3);
void GR_Draw_Rectangle(bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_RectangleColour(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline, float x1, float y1,
                             float x2, float y2);
void GR_Draw_EllipseInRect(uint32_t c1, uint32_t c2, bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_Circle(bool outline, float x, float y, float r);
void GR_Draw_CircleColour(uint32_t c1, uint32_t c2, bool outline, float x, float y, float r);
void GR_Draw_Ellipse(bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_EllipseColour(uint32_t c1, uint32_t c2, bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_RoundRect(bool outline, float x1, float y1, float x2, float y2, float rx, float ry);
void GR_Draw_RoundRectColour(uint32_t c1, uint32_t c2, bool outline, float x1, float y1, float x2, float y2, float rx,
                             float ry);
void GR_Draw_RoundRectInRect(uint32_t c1, uint32_t c2, bool outline, float x1, float y1, float x2, float y2, float rx,
                             float ry);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(bool up, float x1, float y1, float x2, float y2);
void GR_Draw_Healthbar(uint32_t back, uint32_t min, uint32_t mid, uint32_t max, int32_t direction, bool showBack,
                       bool showBorder, float x1, float y1, float x2, float y2, double amount);

// User primitives. The texture value: -1 none, a loaded page id, or a registered item; anything
// else raises "Illegal texture supplied.".
void GR_Prim_Begin(int32_t type, int64_t texture);
void GR_Prim_Vertex(float x, float y);
void GR_Prim_VertexColour(float x, float y, uint32_t colour, double alpha);
void GR_Prim_VertexTexture(float x, float y, float u, float v);
void GR_Prim_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, double alpha);
void GR_Prim_End();
int32_t GR_Prim_GetCount();
