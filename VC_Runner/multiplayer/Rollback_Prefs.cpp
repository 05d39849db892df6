/*
 * Carries one script value into a fixed-size record and back through a temporary buffer, with the
 * value encoding that saved frames also use.
 */
#include "multiplayer/Rollback_Prefs.h"

#include <cstring>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "multiplayer/Rollback_Serialize.h"
#include "multiplayer/rollback_deserialize.h"

bool Rollback_EncodePrefs(const RValue& value, PlayerPrefsRecord* record)
{
    IBuffer buffer(64, buffer_grow, 1);
    // With no instances listed, an instance reference is written with its own index instead of a
    // position in a saved list.
    SerializeContext context(std::vector<Instance*>{});
    if (!context.WriteRValue(&buffer, nullptr, &value)) return false;
    const int32_t length = buffer.m_position;
    if (length > ROLLBACK_PREFS_BYTES)
    {
        KQError("Player preferences are larger than 800 bytes.");
        return false;
    }
    record->set = 1;
    record->length = length;
    // Clears what a longer earlier encoding left behind the new bytes.
    std::memset(record->bytes, 0, sizeof(record->bytes));
    std::memcpy(record->bytes, buffer.m_data, static_cast<size_t>(length));
    return true;
}

void Rollback_DecodePrefs(const PlayerPrefsRecord& record, RValue* out, bool received)
{
    // Set first, so each early return below leaves undefined.
    out->SetUndefined();
    // Bounds the copy to the array: 900 becomes 800, -5 becomes 0.
    const int32_t length = record.length < 0 ? 0 : (record.length > ROLLBACK_PREFS_BYTES ? ROLLBACK_PREFS_BYTES : record.length);
    if (record.set == 0 || length == 0) return;
    IBuffer buffer(length, buffer_grow, 1);
    buffer.m_position = 0;
    buffer.WriteRaw(record.bytes, 1, length);
    // The write moved the position to the end; reading starts at the first byte.
    buffer.m_position = 0;
    DeserializeContext context(std::vector<int32_t>{});
    context.SetPlainValuesOnly(received);
    RollbackReader in(&buffer);
    RValue value;
    if (!context.ReadRValue(in, nullptr, nullptr, &value))
    {
        value.SetUndefined();
        return;
    }
    context.ResolvePendingInstances(false);
    *out = value;
}
