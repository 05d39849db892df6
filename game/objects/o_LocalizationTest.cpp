// objects/o_LocalizationTest: the localisation screenshot harness. So far an object whose
// instances do nothing.
#include "../Game.h"

// Create
void game::qfl_Object_o_LocalizationTest_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_LocalizationTest_Create_0, self, other);
}
