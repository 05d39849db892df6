// A test of the engine's audio side over the recording stand-in of the audio library (KQALFake):
// a fresh engine, the stand-in cleared, audio switched on, errors raised as script errors, and the
// console captured. Started() runs the audio start-up over the stand-in and forgets its calls.
#pragma once

#include <gtest/gtest.h>

#include "Code/Code_Error.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "KQALFake.h"
#include "Sound/Audio_Interface.h"

class AudioFakeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        KQALFake::Reset();
        Audio_SetDisabled(false);
        Audio_SetThrowOnError(true);
    }
    void TearDown() override
    {
        Error_SetQuiet(false);
        Error_ClearMarked();
        if (g_AudioInitialised) Audio_Quit();
        Audio_SetThrowOnError(true);
        KQALFake::Reset();
    }
    // The audio start-up over the stand-in; the calls it made and the console are forgotten.
    void Started()
    {
        Audio_Init();
        KQALFake::Reset();
        ConsoleCapture::Text().clear();
    }
    static std::string Console() { return ConsoleCapture::Text(); }

    EngineReset m_reset;
    ConsoleCapture m_console;
};
