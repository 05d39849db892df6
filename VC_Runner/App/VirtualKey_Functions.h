// The platform layer's virtual key built-ins: virtual_key_add, virtual_key_delete,
// virtual_key_show, virtual_key_hide.
#pragma once

void InitVirtualKeyFunctions();
