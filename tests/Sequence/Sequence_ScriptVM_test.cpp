// Sequence properties reached from byte code: member stores and loads of the interpreter call the
// same accessors as compiled code (a stored value is clamped or refused, a read-only member raises).
#include <gtest/gtest.h>

#include "ByteCodeGame.h"
#include "ConsoleCapture.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"

namespace
{
using SequenceScriptByteCode = bytecodegame::ByteCodeGame;
} // namespace

TEST_F(SequenceScriptByteCode, MemberStoresAndLoadsGoThroughTheAccessors)
{
    datafile::AssembledGame game;
    game.functions = {
        {"qfl_Script_loop",
         "push.d 2.0\nconv.d.v\npop.v.v #-1 $loopmode$\n" // self.loopmode = 2
         "push.d 3.0\nconv.d.v\npop.v.v #-1 $loopmode$\n" // self.loopmode = 3: refused
         "push.d -4.0\nconv.d.v\npop.v.v #-1 $length$\n"  // self.length = -4: stored as 0
         "push.v #-1 $loopmode$\npush.v #-1 $length$\nadd.v.v\nret.v\n"},
        {"qfl_Script_pause", "push.d 1.0\nconv.d.v\npop.v.v #-1 $paused$\npush.d 0.0\nconv.d.v\nret.v\n"},
    };
    ASSERT_TRUE(Load(game));
    Sequence* sequence = SequenceManager::CreateSequence();
    SequenceInstance* instance = SequenceManager::CreateInstance();
    QFLObject* plain = m_self;

    ConsoleCapture console;
    m_self = sequence;
    EXPECT_EQ(Run("loop").val, 2);
    EXPECT_EQ(sequence->loopmode, 2);
    EXPECT_EQ(sequence->length, 0);
    EXPECT_TRUE(
        console.Contains("Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n"));
    m_self = instance;
    EXPECT_EQ(ErrorOfRun("pause"), "Unable to set property");
    EXPECT_FALSE(instance->paused);
    m_self = plain;
    SequenceManager::FreeAll();
}
