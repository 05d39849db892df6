// Value conversions, kind and reference-type names, and the value-to-text writer. The number parsers
// of script text are in Code_Parse.h, the value records in Code_Serialise.h.
#pragma once

#include <cstddef>
#include <cstdint>

struct RValue;

// Each conversion raises a script error (KQError) for a value it cannot convert and then returns a
// neutral result (0, 0.0 or false) when errors are only being marked.
double RValue_ToReal(const RValue* value);
int32_t RValue_ToInt32(const RValue* value);
int64_t RValue_ToInt64(const RValue* value);
bool RValue_ToBool(const RValue* value);
// Reals truncated to int64 (saturating), strings read as hexadecimal (null text: null), the 32-bit
// kinds sign-extended, int64 and pointer payloads, objects and array records as themselves.
void* RValue_ToPtr(const RValue* value);
// Strings: the CRC-32 of the text (0 without a record); undefined: 1; int32: sign-extended; every
// other kind its raw 64-bit payload (an unset value after "HASH argument is unset").
uint64_t RValue_ToHash(const RValue* value);

// "number", "string", "array", ... by the low 24 bits of the kind word; "struct" or "method" for an
// object value by its object kind; "unknown" for anything else.
const char* RValue_KindName(const RValue* value);
// The name of a reference type id ("unknown" when it is not one).
const char* Ref_TypeName(int32_t type);
// The type id of a reference type name, -1 when none.
int32_t Ref_TypeFromName(const char* name);

// Appends the text of `value` to the buffer described by the three caller variables (cursor into
// the buffer, its base and capacity; the base is a memory-manager block that grows as needed). The
// text stays NUL-terminated.
void RValue_ToStringBuffer(char** cursor, char** base, int32_t* capacity, const RValue* value);
// The text of `value` in a new memory-manager block that the caller frees with MEM_FREE: begun
// with room for *capacity bytes, the block's final size is left in *capacity and the text's length
// in *length. Null (length 0) when the block cannot be allocated.
char* RValue_ToNewText(const RValue* value, int32_t* capacity, size_t* length);

// The number value becomes a new string holding the string value's text repeated
// RValue_ToInt32(number) times (empty for 0 or less).
void String_Repeat(RValue* number, const RValue* string);

// Integer to text in a radix (see IntToRadixString).
char* VM_IntToString(int32_t value, char* buffer, int radix);

// An asset reference (kind ref, type 0x1000000 | asset type, the index) for an asset name; false
// and the real -1.0 when no asset has that name.
bool Code_AssetRefFromName(const char* name, RValue* out);
// The asset directory's lookup by name, as Asset_FindByName: the index, its type in *type; -1 when
// none. The asset directory installs it; with none installed no name names an asset.
using CodeAssetFinder = int32_t (*)(const char* name, int32_t* type);
void Code_SetAssetFinder(CodeAssetFinder finder);

// Truncation of a double toward zero into int64 that saturates at the limits (NaN gives 0).
int64_t Real_TruncToInt64(double d);
// The same for int32.
int32_t Real_TruncToInt32(double d);
// A double rounded to single precision as IEEE 754 rounds it, values beyond the float range
// becoming infinite (or the largest float, within half its last place) without an out-of-range
// conversion.
float Real_ToFloat(double d);
