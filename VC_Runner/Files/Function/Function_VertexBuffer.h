// The vertex-buffer built-ins of the "Buffers.." family: creation and deletion, the builder
// (vertex_begin, the element writers, vertex_end), submission, freezing, queries and the copies
// between byte buffers and vertex buffers. The writers, vertex_submit, vertex_submit_ext and
// vertex_freeze come in a checked form (the default) and an unchecked one for released games.
#pragma once

#include <cstdint>

class QFLObject;
struct RValue;

// Registers the 26 vertex-buffer built-ins (after InitBufferFunctions).
void InitVertexBufferFunctions();
// Puts the checked (true) or the unchecked forms of the 15 swappable built-ins into the table.
void Vertex_SetCheckedFunctions(bool checked);

// The byte-buffer side of the conversions, registered by InitBufferFunctions.
void F_BufferCreateFromVertexBuffer(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                    RValue* args);
void F_BufferCreateFromVertexBufferExt(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                       RValue* args);
void F_BufferCopyFromVertexBuffer(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                  RValue* args);
