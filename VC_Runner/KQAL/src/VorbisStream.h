// Ogg Vorbis decoding over the integer decoder: streams that decode block by block with loop
// points (from an image in memory or from a file opened through the host filesystem), the
// whole-stream decode of an in-memory file, and the probes that read a file's duration, rate and
// channels.
#pragma once

#include "DecodeBlock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <tremor/ivorbisfile.h>

enum StreamState : int32_t
{
    StreamState_Closed = 0,
    StreamState_Opening = 1,
    StreamState_Open = 2,
    StreamState_Ended = 3,
    StreamState_Error = 4,
};

struct StreamInfo
{
    double duration = -1.0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
};

// The text of a decoder result code.
const char* VorbisErrorText(long code);

class CompressedAudioStream
{
  public:
    virtual ~CompressedAudioStream() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void SetError(const char* text) = 0;
    virtual void Decode(DecodeBlock* block) = 0;
    virtual void Seek(double seconds) = 0;
    virtual void SetLoopStart(double seconds) = 0;
    virtual void SetLoopEnd(double seconds) = 0;
    virtual void SetLoopEnabled(bool flag) = 0;

    // The state is written by whoever opens the stream (a host thread may finish a file open)
    // and polled by the stream's worker: the info and the error text are written before it.
    StreamState GetState() const { return static_cast<StreamState>(m_state.load(std::memory_order_acquire)); }
    const std::string& GetErrorText() const { return m_errorText; }
    const StreamInfo& GetInfo() const { return m_info; }

  protected:
    void SetState(StreamState state) { m_state.store(state, std::memory_order_release); }

    std::atomic<int32_t> m_state{StreamState_Closed};
    std::string m_errorText;
    StreamInfo m_info;
};

class VorbisStream : public CompressedAudioStream
{
  public:
    ~VorbisStream() override;
    void Close() override;
    void SetError(const char* text) override;
    void Decode(DecodeBlock* block) override;
    void Seek(double seconds) override;
    void SetLoopStart(double seconds) override;
    void SetLoopEnd(double seconds) override;
    void SetLoopEnabled(bool flag) override;

    int64_t GetPosition() const { return m_position; }
    int64_t GetTotal() const { return m_total; }
    int64_t GetLoopStart() const { return m_loopStart; }
    int64_t GetLoopEnd() const { return m_loopEnd; }

  protected:
    // After the decoder opened: reads the info; a failure sets the error. True when Open.
    bool FinishOpen();
    void ReleaseDecoder();
    void EndCheck();
    int64_t ToFrames(double seconds) const;

    const void* m_source = nullptr;
    int64_t m_encodedLength = 0;
    int64_t m_total = 0;
    int64_t m_readPosition = 0;
    int64_t m_position = 0;
    int64_t m_loopStart = 0;
    int64_t m_loopEnd = 0;
    bool m_loopEnabled = false;
    bool m_decoderOpen = false;
    OggVorbis_File m_decoder{};
};

class VorbisMemoryStream : public VorbisStream
{
  public:
    // The image is read in place: it must outlive the stream.
    VorbisMemoryStream(const void* data, int64_t size);
    void Open() override;

  private:
    // The image's own size bounds every read: the decoder's encoded length may differ from it.
    int64_t m_imageSize = 0;
    static size_t ReadImage(void* destination, size_t size, size_t count, void* user);
    static int SeekImage(void* user, ogg_int64_t offset, int whence);
    static int CloseImage(void* user);
    static long TellImage(void* user);
};

struct VorbisFileOpen;

class VorbisFileStream : public VorbisStream
{
  public:
    explicit VorbisFileStream(const char* path);
    ~VorbisFileStream() override;
    // The host opens the file now or later, on any thread; the state stays Opening until then.
    void Open() override;
    const std::string& GetPath() const { return m_path; }

  private:
    friend struct VorbisFileOpen;
    std::string m_path;
    VorbisFileOpen* m_request = nullptr;
};

// The whole of an in-memory file decoded into one block whose sample memory comes from the host
// allocator (the caller hands it to a device buffer); false and no memory when it cannot be.
bool DecodeWholeMemoryStream(const void* data, int64_t size, DecodeBlock* out);
void ProbeMemoryStreamInfo(const void* data, int64_t size, StreamInfo* info);
// Waits for the host to finish opening the file; failures are logged.
void ProbeFileStreamInfo(const char* path, StreamInfo* info);
