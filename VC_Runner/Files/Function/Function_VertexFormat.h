// The vertex format built-ins: vertex_format_begin, the element adders, vertex_format_end (a
// reference of type "vertex_format"), vertex_format_delete and vertex_format_get_info.
#pragma once

#include <cstdint>

constexpr int32_t REF_VERTEX_FORMAT = 0x8000003;

void InitVertexFormatFunctions();
