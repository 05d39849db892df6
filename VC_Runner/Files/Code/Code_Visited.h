// The visited list that guards value printing (and the JSON writer) against cycles.
#pragma once

void Code_VisitedAdd(const void* p);
void Code_VisitedRemove(const void* p);
bool Code_IsVisited(const void* p);
