// The device and source layer: one context with its listener, buffers and sources, modelled on
// OpenAL 1.1 (the published enumeration values), with this layer's own extensions for synchronised
// starts, fade-out stops, buffer queues, mixer buses and loop points. Failures go to one error
// slot read and cleared by kqalGetError; no entry point returns a failure.
#pragma once

#include <cstdint>

using ALenum = int32_t;
using ALint = int32_t;
using ALuint = uint32_t;
using ALsizei = int32_t;
using ALfloat = float;
using ALdouble = double;
using ALboolean = bool;

struct ALCcontext;
struct ALCdevice_struct;
using ALCdevice = ALCdevice_struct;

// Errors.
constexpr ALenum AL_NO_ERROR = 0;
constexpr ALenum AL_INVALID_NAME = 0xA001;
constexpr ALenum AL_INVALID_ENUM = 0xA002;
constexpr ALenum AL_INVALID_VALUE = 0xA003;
constexpr ALenum AL_INVALID_OPERATION = 0xA004;
constexpr ALenum AL_OUT_OF_MEMORY = 0xA005;

// Sample formats.
constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
constexpr ALenum AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr ALenum AL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr ALenum AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr ALenum AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
constexpr ALenum AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;
constexpr ALenum AL_FORMAT_QUAD8 = 0x1204;
constexpr ALenum AL_FORMAT_QUAD16 = 0x1205;
constexpr ALenum AL_FORMAT_QUAD32 = 0x1206;
constexpr ALenum AL_FORMAT_REAR8 = 0x1207;
constexpr ALenum AL_FORMAT_REAR16 = 0x1208;
constexpr ALenum AL_FORMAT_REAR32 = 0x1209;
constexpr ALenum AL_FORMAT_51CHN8 = 0x120A;
constexpr ALenum AL_FORMAT_51CHN16 = 0x120B;
constexpr ALenum AL_FORMAT_51CHN32 = 0x120C;
constexpr ALenum AL_FORMAT_61CHN8 = 0x120D;
constexpr ALenum AL_FORMAT_61CHN16 = 0x120E;
constexpr ALenum AL_FORMAT_61CHN32 = 0x120F;
constexpr ALenum AL_FORMAT_71CHN8 = 0x1210;
constexpr ALenum AL_FORMAT_71CHN16 = 0x1211;
constexpr ALenum AL_FORMAT_71CHN32 = 0x1212;

// Source and listener parameters.
constexpr ALenum AL_SOURCE_RELATIVE = 0x202;
constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001;
constexpr ALenum AL_CONE_OUTER_ANGLE = 0x1002;
constexpr ALenum AL_PITCH = 0x1003;
constexpr ALenum AL_POSITION = 0x1004;
constexpr ALenum AL_DIRECTION = 0x1005;
constexpr ALenum AL_VELOCITY = 0x1006;
constexpr ALenum AL_LOOPING = 0x1007;
constexpr ALenum AL_BUFFER = 0x1009;
constexpr ALenum AL_GAIN = 0x100A;
constexpr ALenum AL_MIN_GAIN = 0x100D;
constexpr ALenum AL_MAX_GAIN = 0x100E;
constexpr ALenum AL_ORIENTATION = 0x100F;
constexpr ALenum AL_SOURCE_STATE = 0x1010;
constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
constexpr ALenum AL_LOOP_START_SECONDS = 0x1018;
constexpr ALenum AL_LOOP_END_SECONDS = 0x1019;
constexpr ALenum AL_TARGET_STATE = 0x101C;
constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
constexpr ALenum AL_ROLLOFF_FACTOR = 0x1021;
constexpr ALenum AL_CONE_OUTER_GAIN = 0x1022;
constexpr ALenum AL_MAX_DISTANCE = 0x1023;
constexpr ALenum AL_SEC_OFFSET = 0x1024;
constexpr ALenum AL_SAMPLE_OFFSET = 0x1025;
constexpr ALenum AL_BYTE_OFFSET = 0x1026;
constexpr ALenum AL_SOURCE_TYPE = 0x1027;
constexpr ALenum AL_STATIC = 0x1028;
constexpr ALenum AL_STREAMING = 0x1029;
constexpr ALenum AL_UNDETERMINED = 0x1030;
constexpr ALenum AL_SOURCE_BUS = 0x102A;
constexpr ALenum AL_SOURCE_BUFFER_QUEUE = 0x102B;
constexpr ALenum AL_SYNC_MASTER = 0x102C;
constexpr ALenum AL_BUFFER_NOTIFICATIONS = 0x102D;
constexpr ALenum AL_DOPPLER_FACTOR = 0xC000;
constexpr ALenum AL_DISTANCE_MODEL = 0xD000;
constexpr ALenum AL_NO_PANNING = 0xE000;

// Distance models.
constexpr ALenum AL_NONE = 0;
constexpr ALenum AL_INVERSE_DISTANCE = 0xD001;
constexpr ALenum AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr ALenum AL_LINEAR_DISTANCE = 0xD003;
constexpr ALenum AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr ALenum AL_EXPONENT_DISTANCE = 0xD005;
constexpr ALenum AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
constexpr ALenum AL_INVERSE_DISTANCE_SCALED = 0xD007;
constexpr ALenum AL_EXPONENT_DISTANCE_SCALED = 0xD008;

// Source states; AL_PENDING waits for data and sync partners, AL_STOPPING fades out.
constexpr ALint AL_INITIAL = 0x1011;
constexpr ALint AL_PLAYING = 0x1012;
constexpr ALint AL_PAUSED = 0x1013;
constexpr ALint AL_STOPPED = 0x1014;
constexpr ALint AL_PENDING = 0x101A;
constexpr ALint AL_STOPPING = 0x101B;

// Device queries.
constexpr ALenum ALC_DEVICE_SPECIFIER = 0x1005;
constexpr ALenum ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr ALenum ALC_CAPTURE_SAMPLES = 0x312;

// Channels and bytes per sample of a format; 0 for a value that is not a format.
int FormatChannels(ALenum format);
int FormatBytes(ALenum format);

// Contexts.
ALCcontext* kqalcCreateContext(ALCdevice* device);
bool kqalcMakeContextCurrent(ALCcontext* context);
ALCcontext* kqalcGetCurrentContext();
ALCdevice* kqalcGetContextsDevice(ALCcontext* context);
void kqalcSetContextsDevice(ALCcontext* context, ALCdevice* device);
void kqalcDestroyContext(ALCcontext* context);

// Receives the ids of the sources that stopped, once per post-mix step, on the mixing thread with
// the context mutex held.
using ALStoppedSink = void (*)(void* user, const ALuint* ids, int count);
void kqalcSetStoppedSink(ALCcontext* context, ALStoppedSink sink, void* user);

ALenum kqalGetError();
const char* kqalGetErrorString(ALenum code);

void kqalDistanceModel(ALenum model);
void kqalSetPlayMask(ALuint mask);
void kqalListenerf(ALenum param, ALfloat value);
void kqalListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z);
void kqalListenerfv(ALenum param, const ALfloat* values);

// Buffers. kqalBufferData keeps the caller's pointer; it copies nothing.
void kqalGenBuffers(ALsizei count, ALuint* ids);
void kqalDeleteBuffers(ALsizei count, const ALuint* ids);
bool kqalIsBuffer(ALuint id);
void kqalBufferData(ALuint id, ALenum format, const void* data, ALsizei size, ALsizei frequency);
void kqalBufferSetOwnsData(ALuint id);
struct DecodeBlock;
// kqalBufferData of the block's buffer with its data, filled bytes, format and rate; the buffer
// keeps the block's markers.
void kqalBufferDataFromBlock(const DecodeBlock* block);
void kqalBufferSetName(ALuint id, const char* name);

// Sources.
void kqalGenSources(ALsizei count, ALuint* ids);
void kqalDeleteSources(ALsizei count, const ALuint* ids);
void kqalSourcef(ALuint id, ALenum param, ALfloat value);
void kqalSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z);
void kqalSourcei(ALuint id, ALenum param, ALint value);
void kqalSourced(ALuint id, ALenum param, ALdouble value);
void kqalSourcep(ALuint id, ALenum param, void* pointer);
void kqalGetSourcei(ALuint id, ALenum param, ALint* out);
void kqalGetSourcef(ALuint id, ALenum param, ALfloat* out);
void kqalSourceSetMask(ALuint id, ALuint mask);
void kqalSourcePlay(ALuint id);
void kqalSourcePause(ALuint id);
void kqalSourceStop(ALuint id);
void kqalSourcePlayv(ALsizei count, const ALuint* ids);
void kqalSourcePausev(ALsizei count, const ALuint* ids);
void kqalSourceStopv(ALsizei count, const ALuint* ids);
void kqalSourceStopFade(ALuint id, bool* stoppedAtOnce);
void kqalSourceStopFadev(ALsizei count, const ALuint* ids, bool* stoppedAtOnce);
void kqalSourceQueueBuffers(ALuint id, ALsizei count, const ALuint* bufferIds);

// Devices. kqalcOpenDevice opens the output device (QF_AUDIO_DEVICE=manual gives the manual
// device), falling back to the null device when no output opens.
ALCdevice* kqalcOpenDevice();
bool kqalcCloseDevice(ALCdevice* device);
void kqalcDevicePause();
void kqalcDeviceResume();
void kqalcGetIntegerv(ALCdevice* device, ALenum param, ALsizei size, ALint* out);
const char* kqalcGetString(ALCdevice* device, ALenum param);

// The manual device renders only when asked: one mix pass and the post-mix step per call, into
// `out` (frames × channels samples of the device format). For offline rendering.
ALCdevice* kqalcOpenManualDevice(ALenum format, ALuint frequency);
void kqalcRenderManual(ALCdevice* device, void* out, int frames);

// Capture: the one capture device of the process (16-bit mono, handed out at 16000 Hz).
ALCdevice* kqalcCaptureOpenDevice(const char* name, ALuint rate, ALenum format, ALsizei bufferSize);
bool kqalcCaptureCloseDevice(ALCdevice* device);
void kqalcCaptureStart(ALCdevice* device);
void kqalcCaptureStop(ALCdevice* device);
void kqalcCaptureSamples(ALCdevice* device, int16_t* out, ALsizei count);
