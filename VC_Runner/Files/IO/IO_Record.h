// The two input recordings. The raw input file keeps the whole input state of every step, one
// fixed-size image after another, and plays such a file back in place of the live input (the
// command line's -record and -playback). The input recorder writes chosen parts of the state
// (device 0, all ten devices, the keyboard) into a buffer saved compressed in the save area, and
// plays such a recording back over the live input.
#pragma once

#include <cstdint>
#include <string>

// --- Raw input file ---------------------------------------------------------------------------

// The command line's choice, taken by the next IO_Init: record and/or playback, and the path (null
// or empty: none). Both set: the file is played back and nothing is recorded.
void IO_SetRawInputFile(bool record, bool playback, const char* path);
// Opens the file as chosen ("w+b" to record, "rb" to play back), closing one that is open. A file
// that cannot be opened is reported ("Input playback %s cannot be opened: %s") and leaves the flags
// set and no file: steps then neither read nor write.
void IO_RawInputOpen();
// Whether `path` can be played back: it opens and reads, and its first image (as far as the file
// holds one) is one the recording wrote. False with the reason in `reason`.
bool IO_RawInputCheckFile(const char* path, std::string* reason);
void IO_RawInputClose();
bool IO_RawInputRecording();
bool IO_RawInputPlaying();
// One step's image appended to the file (and flushed).
void IO_RawInputWriteFrame();
// The next whole image of the file put into the input state; at the end of the file (or before a
// last partial image) nothing is read and false is given. A last partial image is reported once
// ("Input playback %s is cut short: playback ends at its last whole frame, %d").
bool IO_RawInputReadFrame();

// --- Input recorder ---------------------------------------------------------------------------

constexpr int32_t INPUT_RECORDER_VERSION = 0x5151;
constexpr int32_t INPUT_RECORD_DEVICE0 = 1;
constexpr int32_t INPUT_RECORD_ALL_DEVICES = 2;
constexpr int32_t INPUT_RECORD_KEYBOARD = 4;
// The asynchronous event kind of "ReplayPlaybackStopped".
constexpr int32_t INPUT_RECORDER_EVENT_KIND = 75;

void InputRecorder_StartRecording(int32_t flags);
void InputRecorder_RecordFrame();
// Ends the recording and writes it compressed to the save-area file; false when nothing was
// written.
bool InputRecorder_Save(const char* filename);
// Reads a recording (bundle first, then save area): the random generator takes its state, the
// data becomes the playback buffer. False, with nothing changed, for a missing, damaged or
// other-version file.
bool InputRecorder_Load(const char* filename);
void InputRecorder_StartPlayback();
void InputRecorder_PlayFrame();
bool InputRecorder_IsRecording();
bool InputRecorder_IsPlaying();
// Frames recorded or played since the start; the frame count a loaded recording holds.
int32_t InputRecorder_FramesPlayed();
int32_t InputRecorder_FramesRecorded();
// Back to idle, its buffers freed and its label gone (engine shut-down and tests).
void InputRecorder_Reset();
