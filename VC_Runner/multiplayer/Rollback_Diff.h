// The printers of rollback states on the console: the summary and hex dump of one blob, and the
// desync report that compares a base blob with the blob saved after a rollback (the first differing
// byte, frame and length, then every instance field, member, array element, struct member and curve
// part that differs, each named by its path, like varMap.enemies[2].varMap.hp). Neither changes the
// game. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

struct RValue;
class QFLObject;
struct QFLMemberHash;

// The value cells already compared in one report.
struct StateDiffContext
{
    std::unordered_set<const RValue*> visited;
};

// "** state summary **", frame and room, size, the instances with their positions, the input bytes
// and the random generator.
void Rollback_LogStateSummary(const uint8_t* blob, int32_t length);
void StateDiff_Report(StateDiffContext* context, const uint8_t* base, int32_t baseLength, const uint8_t* rollback,
                      int32_t rollbackLength);
void StateDiff_CompareMembers(StateDiffContext* context, int32_t instance, const char* objectName, const std::string& path,
                              const QFLMemberHash* a, const QFLMemberHash* b);
void StateDiff_CompareValues(StateDiffContext* context, int32_t instance, const char* objectName, const std::string& path,
                             const RValue* a, const RValue* b);
void StateDiff_CompareArrays(StateDiffContext* context, int32_t instance, const char* objectName, const std::string& path,
                             const RValue* a, const RValue* b);
void StateDiff_CompareObjects(StateDiffContext* context, int32_t instance, const char* objectName, const std::string& path,
                              const RValue* a, const RValue* b);
void StateDiff_CompareCurves(StateDiffContext* context, int32_t instance, const char* objectName, const std::string& path,
                             QFLObject* a, QFLObject* b);
void StateDiff_CompareChannels(StateDiffContext* context, int32_t instance, const char* objectName,
                               const std::string& path, QFLObject* a, QFLObject* b);
void StateDiff_ComparePoints(StateDiffContext* context, int32_t instance, const char* objectName, const std::string& path,
                             QFLObject* a, QFLObject* b);
