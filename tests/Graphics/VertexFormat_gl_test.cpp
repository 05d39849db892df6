// Vertex formats drawn through GL: a frozen vertex buffer drawn from its GL buffer (the first
// vertex, the bound on what the buffer holds, the pixels), and the attribute binding of a
// registered format under the default shaders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Buffer/Buffer_Vertex.h"
#include "DrawTest.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics_API/CommonOpenGL/Graphics_DefaultShaders.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "host/GLRecorder.h"

namespace
{
// Packed with alpha in the top byte and red in the lowest, so a little-endian store of the word
// gives the bytes R, G, B, A.
constexpr uint32_t kFormatRed = 0xFF0000FFu;
constexpr uint32_t kFormatGreen = 0xFF00FF00u;

class VertexFormatDraw : public DrawTest
{
  protected:
    void SetUp() override
    {
        // The base class goes first because the calls after it change render state. Blending and
        // interpolation are switched off so that a pixel keeps the exact vertex or texel colour
        // the checks compare with.
        DrawTest::SetUp();
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
        GR_Texture_SetInterpolation(0);
        GR_Batch_Flush();
    }
    void TearDown() override
    {
        // The GL buffer, the formats and the textures are released before the base class takes its
        // own set-up down, the reverse of the order in SetUp.
        VertexBuffer_DeleteGL(&m_buffer);
        VertexFormat_FreeAll();
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
    // Registers a format from (type, usage) pairs and returns its id. The order of the pairs is
    // the order of the elements in memory, so it has to match the member order of the vertex
    // struct a test writes.
    uint32_t Format(const std::vector<std::pair<int32_t, int32_t>>& elements)
    {
        VertexFormat_Begin();
        for (auto [type, usage] : elements)
            VertexFormat_Add(type, usage);
        return VertexFormat_End();
    }
    CVertexBuffer m_buffer;
};

// Matches a FLOAT2 position followed by a COLOUR: 8 + 4 = 12 bytes with no padding, the stride
// that the byte offsets in the draws are built from.
struct Vertex2D
{
    float x, y;
    uint32_t colour;
};

// Six vertices of a quad of one colour.
void Quad(std::vector<Vertex2D>* out, float x0, float y0, float x1, float y1, uint32_t colour)
{
    // Two triangles that share the diagonal from (x0, y0) to (x1, y1). The first pair is spelled
    // out because the braced ones after it have no type to deduce from.
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y0}})
        out->push_back({x, y, colour});
}

TEST_F(VertexFormatDraw, FrozenBufferDrawsFromItsFirstVertexAndNoFurtherThanItHolds)
{
    const uint32_t format = Format({{VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION}, {VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR}});
    std::vector<Vertex2D> vertices;
    Quad(&vertices, 100, 100, 140, 140, kFormatGreen); // vertices 0..5
    // Filler that moves the red quad to index 10. These four vertices share the point (0, 0), so
    // even if they were drawn they would cover no area.
    vertices.resize(10, Vertex2D{0, 0, kFormatGreen}); // 6..9
    Quad(&vertices, 10, 10, 30, 30, kFormatRed); // 10..15
    ASSERT_TRUE(VertexBuffer_InitGL(&m_buffer, format, 0, 0));
    EXPECT_EQ(m_buffer.stride, 12);
    VertexBuffer_UploadGL(&m_buffer, reinterpret_cast<const uint8_t*>(vertices.data()),
                          static_cast<uint32_t>(vertices.size() * sizeof(Vertex2D)));
    {
        host::GLRecorder recorder;
        // The offset is in bytes: 120 / 12 = vertex 10, the first of the red quad. The draw has to
        // turn it into a first-vertex index, which the recorded call shows as its second argument.
        GR_VertexBuffer_Draw(4, 6, 10 * 12, format, nullptr, &m_buffer);
        const std::vector<host::GLCall> draws = recorder.CallsOf("DrawArrays");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[1], 10) << "the first vertex";
        EXPECT_EQ(draws[0].args[2], 6);
    }
    // The region spans 12 to 28, two pixels inside the red quad's 10 to 30, so edge rules play no
    // part. Pixel (120, 120) is the middle of the green quad, which would show if the draw began
    // at vertex 0.
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_TRUE(GLTest_RegionIs(frame, 12, 12, 16, 16, kFormatRed));
    EXPECT_NE(frame.Pixel(120, 120), kFormatGreen) << "the vertices before the first are not drawn";

    host::GLRecorder recorder;
    // The buffer holds 16 vertices. 600 from vertex 10 are cut to 16 - 10 = 6, a start at vertex
    // 16 leaves none, and a count of 0 draws none, so one call of the three reaches GL.
    GR_VertexBuffer_Draw(4, 600, 10 * 12, format, nullptr, &m_buffer);
    GR_VertexBuffer_Draw(4, 6, 16 * 12, format, nullptr, &m_buffer);
    GR_VertexBuffer_Draw(4, 0, 0, format, nullptr, &m_buffer);
    const std::vector<host::GLCall> draws = recorder.CallsOf("DrawArrays");
    ASSERT_EQ(draws.size(), 1u) << "nothing from past the end, nothing for no vertices";
    EXPECT_EQ(draws[0].args[2], 6) << "cut to the vertices the buffer holds";
}

TEST_F(VertexFormatDraw, TwoTextureCoordinatesBindTheFirstUnderTheDefaultShaders)
{
    // Offsets are position 0, first coordinate 8, second coordinate 16 and colour 24. The
    // difference between 8 and 16 is what the pointer check at the end relies on.
    struct Vertex
    {
        float x, y;
        float u0, v0, u1, v1;
        uint32_t colour;
    };
    const uint32_t format = Format({{VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION},
                                    {VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD},
                                    {VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD},
                                    {VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR}});
    // A page of two texels, red on the left and green on the right. u = 0.25 is the centre of the
    // red one and u = 0.75 the centre of the green one, so the colour drawn tells which coordinate
    // was used.
    const uint32_t pixels[2] = {kFormatRed, kFormatGreen};
    const int32_t page = GR_Texture_Create(2, 1, reinterpret_cast<const uint8_t*>(pixels), 8, 6, 0);
    ASSERT_GE(page, 0);
    // Recording starts before the batch is filled, so the attribute pointers are caught whenever
    // the batch is drawn.
    host::GLRecorder recorder;
    // The vertices are written straight into the memory the batch hands out, so the struct must
    // agree with the format byte for byte.
    Vertex* v = static_cast<Vertex*>(GR_Batch_AllocVerts(4, GR_Texture_Find(page)->texture, format, 6));
    ASSERT_NE(v, nullptr);
    const float corners[6][2] = {{10, 10}, {40, 10}, {40, 40}, {40, 40}, {10, 40}, {10, 10}};
    for (int i = 0; i < 6; ++i)
        v[i] = {corners[i][0], corners[i][1], 0.25f, 0.5f, 0.75f, 0.5f, 0xFFFFFFFFu};
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_TRUE(GLTest_RegionIs(frame, 12, 12, 26, 26, kFormatRed)) << "the first texture coordinate";
    // Looked up after the frame, because the entry asked for is the one the last draw chose.
    const GLProgram* program = ShaderManager_Get(GR_GetDefaultShader(GR_GetLastDefaultShaderEntry()));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GR_GetLastDefaultShaderEntry(), 0) << "position, colour and texture: the textured program";
    // Client arrays: the pointers' distance from the position's is the element's offset.
    double position = -1, texcoord = -1;
    // Later calls overwrite earlier ones, so each variable ends with the last pointer given to its
    // location. If neither location turned up, the difference would be 0 and the check for 8 would
    // still fail.
    for (const host::GLCall& call : recorder.CallsOf("VertexAttribPointer"))
    {
        if (call.args[0] == program->positionLocation) position = call.args[5];
        if (call.args[0] == program->texCoordLocation) texcoord = call.args[5];
    }
    EXPECT_EQ(texcoord - position, 8) << "the last pointer given to in_TextureCoord is the first element's";
}
} // namespace
