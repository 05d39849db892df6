/*
 * Decodes Ogg Vorbis into 16-bit PCM blocks through the vorbisfile API, reading from a memory
 * image or from a file behind the host's filesystem table. Opening fills in the format, the total
 * length and the default loop end; after that Decode advances a position counted in frames, and
 * Seek and the loop setters steer it. A failure releases the decoder and leaves its text with the
 * stream in the error state. A file open may be answered on another thread, so stream and host
 * share a request that the last of them deletes. The functions at the end decode a whole image or
 * read just the format of one source.
 */
#include "VorbisStream.h"

#include "Audio_Main.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>

// A file handle with the host table that opened it: the decoder's data source for a file.
struct VorbisHostFile
{
    // The decoder keeps a pointer to this record and calls through it until ov_clear, so the
    // record must outlive the decoder.
    KQAL_Filesystem table;
    void* file;
};

namespace
{

size_t ReadHostFile(void* destination, size_t size, size_t count, void* user)
{
    auto* host = static_cast<VorbisHostFile*>(user);
    return host->table.Read(destination, size, count, host->file);
}
int SeekHostFile(void* user, ogg_int64_t offset, int whence)
{
    auto* host = static_cast<VorbisHostFile*>(user);
    return host->table.Seek(host->file, static_cast<long>(offset), whence);
}
int CloseHostFile(void* user)
{
    auto* host = static_cast<VorbisHostFile*>(user);
    return host->table.Close(host->file);
}
long TellHostFile(void* user)
{
    auto* host = static_cast<VorbisHostFile*>(user);
    return host->table.Tell(host->file);
}
// The order is fixed by ov_callbacks: read, seek, close, tell.
constexpr ov_callbacks kHostFileCallbacks = {ReadHostFile, SeekHostFile, CloseHostFile, TellHostFile};

// Reads rate, channels, lengths and duration; the text of the first failure, or null.
const char* ReadVorbisInfo(OggVorbis_File* decoder, StreamInfo* info, int64_t* encoded, int64_t* frames)
{
    // Link -1 asks for the current section here, and for the whole stream in the two length calls
    // below. Rate and channels are stored before they are checked, so a failure can leave info
    // partly filled.
    const vorbis_info* vi = ov_info(decoder, -1);
    if (vi == nullptr) return "Failed to retrieve vorbis info\n";
    info->sampleRate = static_cast<int32_t>(vi->rate);
    if (info->sampleRate < 1) return "Sample rate was invalid\n";
    info->channels = vi->channels;
    if (info->channels < 1) return "Number of channels was invalid\n";
    *encoded = ov_raw_total(decoder, -1);
    // Tested before the length check, because OV_EINVAL is negative and would otherwise be
    // reported as an empty stream.
    if (*encoded == OV_EINVAL) return "Failed to read the length of the encoded stream\n";
    if (*encoded < 1) return "Encoded stream contained no data\n";
    *frames = ov_pcm_total(decoder, -1);
    if (*frames == OV_EINVAL) return "Failed to read the length of the decoded stream\n";
    if (*frames < 1) return "Decoded stream contained no data\n";
    // 96000 frames at 48000 Hz give 2.0 seconds.
    info->duration = static_cast<double>(*frames) / static_cast<double>(info->sampleRate);
    return nullptr;
}
} // namespace

// Returns string literals, so callers may keep the pointer. Codes outside the list, positive ones
// included, get the default text.
const char* VorbisErrorText(long code)
{
    switch (code)
    {
    case OV_FALSE:
        return "The call returned a 'false' status.\n";
    case OV_EOF:
        return "Reached end of file.\n";
    case OV_HOLE:
        return "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
               "recapture, or a corrupt page)\n";
    case OV_EREAD:
        return "A read from media returned an error.\n";
    case OV_EFAULT:
        return "Internal logic fault; indicates a bug or heap/stack corruption.\n";
    case OV_EIMPL:
        return "The bitstream makes use of a feature not implemented in this library version.\n";
    case OV_EINVAL:
        return "Invalid argument value.\n";
    case OV_ENOTVORBIS:
        return "Bitstream/page/packet is not Vorbis data.\n";
    case OV_EBADHEADER:
        return "Invalid Vorbis bitstream header.\n";
    case OV_EVERSION:
        return "Vorbis version mismatch.\n";
    case OV_ENOTAUDIO:
        return "Packet data submitted to vorbis_synthesis is not audio data.\n";
    case OV_EBADPACKET:
        return "Invalid packet submitted to vorbis_synthesis.\n";
    case OV_EBADLINK:
        return "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is corrupt.\n";
    case OV_ENOSEEK:
        return "Bitstream is not seekable.\n";
    default:
        return "Unknown error code.\n";
    }
}

// ---- VorbisStream

VorbisStream::~VorbisStream()
{
    ReleaseDecoder();
}

// The flag makes repeated calls harmless: Close, SetError and the destructor may follow one
// another, yet ov_clear runs once per opened decoder. ov_clear also calls the close callback,
// which is what closes a host file.
void VorbisStream::ReleaseDecoder()
{
    if (!m_decoderOpen) return;
    m_decoderOpen = false;
    ov_clear(&m_decoder);
}

void VorbisStream::Close()
{
    ReleaseDecoder();
    SetState(StreamState_Closed);
}

// When ov_open_callbacks itself failed, m_decoderOpen is still false and the release does nothing.
void VorbisStream::SetError(const char* text)
{
    ReleaseDecoder();
    m_errorText = text != nullptr ? text : "";
    SetState(StreamState_Error);
}

// Expects m_decoder to be open and m_decoderOpen to be set already; otherwise SetError could not
// release the decoder when the info is rejected.
bool VorbisStream::FinishOpen()
{
    int64_t encoded = 0;
    int64_t frames = 0;
    if (const char* failure = ReadVorbisInfo(&m_decoder, &m_info, &encoded, &frames))
    {
        SetError(failure);
        return false;
    }
    m_encodedLength = encoded;
    m_total = frames;
    // The loop covers the stream to its end by default, replacing a loop end set before the open
    // finished.
    m_loopEnd = frames;
    SetState(StreamState_Open);
    return true;
}

int64_t VorbisStream::ToFrames(double seconds) const
{
    const double frames = seconds * static_cast<double>(m_info.sampleRate);
    // The limits lie just inside the 64-bit range of about 9.22e18, since converting a larger
    // double to an integer is undefined. Other values are cut toward zero: 1.5 s at 44100 Hz is
    // frame 66150.
    if (frames >= 9.2e18) return INT64_MAX;
    if (frames <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(frames);
}

void VorbisStream::Decode(DecodeBlock* block)
{
    const int32_t channels = m_info.channels;
    const uint64_t frameBytes = static_cast<uint64_t>(channels) * 2;
    block->SetFormat(m_info.sampleRate, channels, 2);
    // Ties the block's current byte offset to a stream frame, so that a place in the PCM can be
    // traced back to the stream even after a loop jump.
    block->AddMarker(block->filled, m_position);
    // Only whole frames are asked for: the decoder answers a request for less than one frame with
    // 0, which would read as the end of the stream.
    while (block->Room() >= frameBytes)
    {
        // ov_read takes an int length, hence the INT_MAX cap. For stereo a frame is 4 bytes: with
        // 10 bytes of room, 2 frames are asked for, and the 2 bytes left over end the loop.
        uint64_t frames = std::min<uint64_t>(block->Room(), INT_MAX) / frameBytes;
        // Inside the loop a read must not run past its end. At frame 900 with the end at 1000, at
        // most 100 frames are asked for.
        if (m_loopEnabled && m_loopStart <= m_position && m_position < m_loopEnd)
            frames = std::min<uint64_t>(frames, static_cast<uint64_t>(m_loopEnd - m_position));
        // ov_read may return less than was asked, so the outer loop goes on until the block is
        // full.
        const long r = ov_read(&m_decoder, reinterpret_cast<char*>(block->data + block->filled),
                               static_cast<int>(frames * frameBytes), nullptr);
        // The decoder stays open at the end of the stream, which lets a later Seek bring the
        // stream back through EndCheck.
        if (r == 0)
        {
            SetState(StreamState_Ended);
            return;
        }
        // Any negative result puts the stream in error, even OV_HOLE, which reports a gap in the
        // data.
        if (r < 0)
        {
            SetError(VorbisErrorText(r));
            return;
        }
        const int64_t before = m_position;
        block->Advance(static_cast<uint64_t>(r));
        m_position = ov_pcm_tell(&m_decoder);
        // Only a read that crosses the loop end jumps back; a position already beyond it plays on
        // to the end of the stream. The position is then read back from the decoder.
        if (m_loopEnabled && before < m_loopEnd && m_position >= m_loopEnd)
        {
            const int result = ov_pcm_seek(&m_decoder, m_loopStart);
            if (result != 0)
            {
                SetError(VorbisErrorText(result));
                return;
            }
            m_position = ov_pcm_tell(&m_decoder);
            // Marks where the jump falls in the PCM. If a stereo block starts at frame 900 and
            // loops from 1000 to 0, this marker holds byte 400 and frame 0.
            block->AddMarker(block->filled, m_position);
        }
    }
}

void VorbisStream::Seek(double seconds)
{
    const int64_t target = ToFrames(seconds);
    // A seek to the current frame returns before the decoder is touched, even when none is open.
    if (target == m_position) return;
    // Without an open decoder the seek counts as an invalid argument. ov_pcm_seek gives the same
    // code for a target outside the stream, and either way the stream ends up in the error state.
    const int result = m_decoderOpen ? ov_pcm_seek(&m_decoder, target) : OV_EINVAL;
    if (result != 0)
    {
        SetError(VorbisErrorText(result));
        return;
    }
    m_position = ov_pcm_tell(&m_decoder);
    EndCheck();
}

// Takes an ended stream back to Open when frames lie ahead again, for instance after a seek
// backwards. Other states are left alone, so a closed or failed stream is not revived.
void VorbisStream::EndCheck()
{
    if (GetState() != StreamState_Ended) return;
    if (m_position < m_total || (m_loopEnabled && m_loopStart <= m_position && m_position < m_loopEnd))
        SetState(StreamState_Open);
}

void VorbisStream::SetLoopStart(double seconds)
{
    // The limits below use the rate and total that FinishOpen sets. A start at or past the loop
    // end but within the stream moves to one frame before that end: with the end at 500, a start
    // of 700 becomes 499.
    const int64_t frames = ToFrames(seconds);
    if (frames >= m_total)
        m_loopStart = m_total < 2 ? 0 : m_total - 1;
    else if (frames < 0)
        m_loopStart = 0;
    else if (frames >= m_loopEnd)
        m_loopStart = m_loopEnd < 2 ? 0 : m_loopEnd - 1;
    else
        m_loopStart = frames;
    EndCheck();
}

void VorbisStream::SetLoopEnd(double seconds)
{
    // Zero stands for the end of the stream, and a time shorter than one frame also becomes zero.
    // With 1000 frames and a start of 500, an end of 2000 becomes 1000 and an end of 300 becomes
    // 501, leaving a loop of one frame.
    const int64_t frames = ToFrames(seconds);
    if (frames == 0 || frames > m_total)
        m_loopEnd = m_total;
    else if (frames < 0)
        m_loopEnd = 1;
    else if (frames > m_loopStart)
        m_loopEnd = frames;
    else
        m_loopEnd = std::min(m_total, m_loopStart + 1);
    EndCheck();
}

// Decode reads the flag on each pass, so a change applies from its next read.
void VorbisStream::SetLoopEnabled(bool flag)
{
    m_loopEnabled = flag;
    EndCheck();
}

// ---- VorbisMemoryStream

VorbisMemoryStream::VorbisMemoryStream(const void* data, int64_t size)
{
    // Keeps the caller's pointer without copying, so the image must outlive the stream's use of
    // it. Null data or a negative size gives an empty image, which then fails to open.
    m_source = data;
    m_encodedLength = m_imageSize = data != nullptr ? std::max<int64_t>(size, 0) : 0;
}

size_t VorbisMemoryStream::ReadImage(void* destination, size_t size, size_t count, void* user)
{
    auto* stream = static_cast<VorbisMemoryStream*>(user);
    const uint64_t wanted = static_cast<uint64_t>(size) * count;
    // SeekImage keeps the read position between 0 and the image size, so this difference cannot
    // turn negative and wrap when cast.
    const uint64_t n = std::min<uint64_t>(wanted, static_cast<uint64_t>(stream->m_imageSize - stream->m_readPosition));
    // The check also keeps memcpy away from a null source when the image is empty.
    if (n > 0) memcpy(destination, static_cast<const uint8_t*>(stream->m_source) + stream->m_readPosition, n);
    stream->m_readPosition += static_cast<int64_t>(n);
    return static_cast<size_t>(n);
}

// Out-of-range targets are clamped and reported as failures. In an image of 100 bytes, SEEK_END
// with -20 lands on 80, while SEEK_SET with 150 leaves the position at 100 and returns -1. The end
// itself is a valid position, which the decoder needs to find the length.
int VorbisMemoryStream::SeekImage(void* user, ogg_int64_t offset, int whence)
{
    auto* stream = static_cast<VorbisMemoryStream*>(user);
    int64_t position = 0;
    switch (whence)
    {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = stream->m_readPosition + offset;
        break;
    case SEEK_END:
        position = stream->m_imageSize + offset;
        break;
    default:
        return -1;
    }
    if (position > stream->m_imageSize)
    {
        stream->m_readPosition = stream->m_imageSize;
        return -1;
    }
    if (position < 0)
    {
        stream->m_readPosition = 0;
        return -1;
    }
    stream->m_readPosition = position;
    return 0;
}

// The image belongs to the caller, so there is nothing to close.
int VorbisMemoryStream::CloseImage(void*)
{
    return 0;
}

long VorbisMemoryStream::TellImage(void* user)
{
    return static_cast<long>(static_cast<VorbisMemoryStream*>(user)->m_readPosition);
}

void VorbisMemoryStream::Open()
{
    SetState(StreamState_Opening);
    m_readPosition = 0;
    static constexpr ov_callbacks kImageCallbacks = {ReadImage, SeekImage, CloseImage, TellImage};
    // The stream itself is the data source, so the callbacks get it back as user. It must
    // therefore stay at the same address while the decoder is open.
    const int result = ov_open_callbacks(this, &m_decoder, nullptr, 0, kImageCallbacks);
    if (result != 0)
    {
        SetError(VorbisErrorText(result));
        return;
    }
    // Set before FinishOpen, whose error path relies on it to release the decoder.
    m_decoderOpen = true;
    FinishOpen();
}

// ---- VorbisFileStream

// The open in flight between a file stream and the host, which may finish it on another thread
// after the stream is gone: each side drops its hold, and a finished open without its stream
// closes the file again.
struct VorbisFileOpen
{
    // Guards the fields below, and is held for the whole of a callback, so the stream cannot be
    // destroyed while the decoder is being opened inside it.
    std::mutex mutex;
    // Null once the stream has let go.
    VorbisFileStream* stream = nullptr;
    VorbisHostFile host{};
    // One hold for the stream and one for the host's answer; whichever side drops the last deletes
    // the request.
    int holders = 2;

    // Drops one hold under the lock the caller took; true when the request is to be deleted.
    bool DropLocked() { return --holders == 0; }

    static int OnOpened(void* file, void* user)
    {
        auto* request = static_cast<VorbisFileOpen*>(user);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(request->mutex);
            request->host.file = file;
            VorbisFileStream* stream = request->stream;
            if (stream == nullptr)
            {
                // The stream is gone and no decoder will take the file over, so it is closed here.
                request->host.table.Close(file);
            }
            else
            {
                const int result = ov_open_callbacks(&request->host, &stream->m_decoder, nullptr, 0, kHostFileCallbacks);
                if (result != 0)
                {
                    // ov_open_callbacks does not close its source when it fails, so the file is
                    // still ours to close.
                    request->host.table.Close(file);
                    stream->SetError(VorbisErrorText(result));
                }
                else
                {
                    stream->m_source = file;
                    stream->m_decoderOpen = true;
                    stream->FinishOpen();
                }
            }
            last = request->DropLocked();
        }
        // Deleted after the lock's scope has ended, because the mutex lives inside the request.
        if (last) delete request;
        return 0;
    }
    static int OnFailed(void* user)
    {
        auto* request = static_cast<VorbisFileOpen*>(user);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(request->mutex);
            if (request->stream != nullptr) request->stream->SetError("Failed to open file stream");
            last = request->DropLocked();
        }
        if (last) delete request;
        return 0;
    }
};

VorbisFileStream::VorbisFileStream(const char* path) : m_path(path != nullptr ? path : "")
{
}

VorbisFileStream::~VorbisFileStream()
{
    if (m_request == nullptr) return;
    // Detach first, so that a host still opening the file no longer writes into the stream; the
    // decoder then closes the file through the request's host record, so the request goes last.
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_request->mutex);
        m_request->stream = nullptr;
        last = m_request->DropLocked();
    }
    // Has to happen here: the base destructor would release the decoder too, but by then the
    // request holding its host record may be deleted.
    ReleaseDecoder();
    if (last) delete m_request;
}

void VorbisFileStream::Open()
{
    // m_request is kept after the answer, so a second Open does nothing, even on a stream that
    // failed or was closed.
    if (m_request != nullptr) return; // one open per stream: the host may still hold the first
    SetState(StreamState_Opening);
    m_request = new VorbisFileOpen();
    // The request is filled in before the host is called, because the host may answer before its
    // Open returns.
    m_request->stream = this;
    m_request->host.table = Audio_Filesystem();
    m_request->host.table.Open(m_path.c_str(), m_request, VorbisFileOpen::OnOpened, VorbisFileOpen::OnFailed);
}

// ---- Whole-stream decode and probes

bool DecodeWholeMemoryStream(const void* data, int64_t size, DecodeBlock* out)
{
    VorbisMemoryStream stream(data, size);
    stream.Open();
    if (stream.GetState() != StreamState_Open)
    {
        Audio_Log(2, "%s", stream.GetErrorText().c_str());
        return false;
    }
    const StreamInfo& info = stream.GetInfo();
    // The device buffer's size is a 32-bit count: a file whose PCM does not fit is refused
    // rather than decoded into a size that wrapped.
    const uint64_t frameBytes = static_cast<uint64_t>(info.channels) * 2;
    const uint64_t frames = static_cast<uint64_t>(stream.GetTotal());
    // Dividing the limit avoids an overflow in the product. Stereo frames take 4 bytes, so at most
    // 536870911 of them are accepted.
    if (frames > static_cast<uint64_t>(INT32_MAX) / frameBytes)
    {
        Audio_Log(2, "Error: Decoded stream is too large for an audio buffer\n");
        stream.Close();
        return false;
    }
    const uint64_t bytes = frames * frameBytes;
    auto* memory = static_cast<uint8_t*>(Audio_Allocate(static_cast<size_t>(bytes)));
    if (memory == nullptr)
    {
        Audio_Log(2, "Error: Failed to allocate memory for a decoded stream\n");
        stream.Close();
        return false;
    }
    DecodeBlock block;
    block.data = memory;
    // The capacity is exactly the expected size, so Decode normally stops on a full block with the
    // stream still Open rather than Ended.
    block.capacity = bytes;
    stream.Decode(&block);
    if (stream.GetState() == StreamState_Error)
    {
        Audio_Log(2, "%s", stream.GetErrorText().c_str());
        Audio_Free(memory);
        return false;
    }
    // A mismatch is only logged: a stream that ended early is still handed over, with filled
    // telling how much PCM is valid.
    if (block.Room() != 0 || stream.GetPosition() != stream.GetTotal())
        Audio_Log(3, "Warning: Memory stream did not finish where expected\n");
    stream.Close();
    *out = std::move(block);
    return true;
}

// On failure info is left untouched and the reason is logged.
void ProbeMemoryStreamInfo(const void* data, int64_t size, StreamInfo* info)
{
    VorbisMemoryStream stream(data, size);
    stream.Open();
    if (stream.GetState() == StreamState_Open)
    {
        *info = stream.GetInfo();
        stream.Close();
        return;
    }
    Audio_Log(2, "%s", stream.GetErrorText().c_str());
}

namespace
{
// A probe's open: the caller waits until the host has answered.
struct VorbisProbe
{
    StreamInfo* info;
    KQAL_Filesystem table;
    std::mutex mutex;
    std::condition_variable answered;
    // Remembers an answer that arrives before the caller starts to wait.
    bool done = false;

    void Finish()
    {
        // Notifying under the lock matters because the probe lives on the waiting caller's stack:
        // the waiter cannot return and destroy it before notify_all has finished.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        answered.notify_all();
    }
    static int OnOpened(void* file, void* user)
    {
        auto* probe = static_cast<VorbisProbe*>(user);
        // Both the host record and the decoder are local, so ov_clear has to run before this
        // function returns.
        VorbisHostFile host{probe->table, file};
        OggVorbis_File decoder{};
        const int result = ov_open_callbacks(&host, &decoder, nullptr, 0, kHostFileCallbacks);
        if (result != 0)
        {
            probe->table.Close(file);
            Audio_Log(2, "Error: Failed to open file stream: %s", VorbisErrorText(result));
        }
        else
        {
            int64_t encoded = 0;
            int64_t frames = 0;
            if (const char* failure = ReadVorbisInfo(&decoder, probe->info, &encoded, &frames))
                Audio_Log(2, "%s", failure);
            // Runs whether or not the info was accepted, and closes the file through the host
            // record.
            ov_clear(&decoder);
        }
        // Comes last, since the caller may destroy the probe as soon as it sees done.
        probe->Finish();
        return 0;
    }
    static int OnFailed(void* user)
    {
        Audio_Log(2, "Error: Failed to open file stream\n");
        static_cast<VorbisProbe*>(user)->Finish();
        return 0;
    }
};
} // namespace

// Blocks until the host calls one of the two callbacks, so it must not be called from a thread the
// host needs for answering.
void ProbeFileStreamInfo(const char* path, StreamInfo* info)
{
    VorbisProbe probe;
    probe.info = info;
    probe.table = Audio_Filesystem();
    probe.table.Open(path, &probe, VorbisProbe::OnOpened, VorbisProbe::OnFailed);
    std::unique_lock<std::mutex> lock(probe.mutex);
    // The predicate handles spurious wake-ups, and returns at once if the host answered inside
    // Open.
    probe.answered.wait(lock, [&] { return probe.done; });
}
