// Image decodes as jobs of the game's job manager: each job decodes on a worker and hands the
// pixels (or null, -1, -1) to its completion callback there.
#include "Graphics_API/Image_Decode.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"

namespace
{
enum class ImageJobKind
{
    PNG,
    QOI,
    GIF,
    JPEG,
};

// Allocated by ImageJobStart and deleted by ImageJobRun. It holds only a pointer to the encoded
// bytes, so the caller must keep them alive and unchanged until the callback has run.
struct ImageDecodeJob
{
    ImageJobKind kind;
    const uint8_t* bytes;
    uint32_t byteCount;
    // For a PNG job, tells whether the decoded pixels go through the global texture scale.
    bool flag;
    ImageDecodeCallback callback;
    void* userData;
};

// Reads the header first, because the block must be allocated before ReadPNG can fill it. At 4
// bytes per pixel a 64 x 32 image takes 8192 bytes.
uint8_t* ImageJobDecodePNG(const ImageDecodeJob& job, int32_t* width, int32_t* height)
{
    if (!GetPNGSize(job.bytes, job.byteCount, width, height)) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(
        MemoryManager::Allocate(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4, __FILE__, __LINE__, false));
    if (ReadPNG(job.bytes, job.byteCount, width, height, block) == nullptr)
    {
        // ReadPNG leaves a block it was given to its caller, even on failure, so it is released
        // here.
        MemoryManager::Free(block);
        return nullptr;
    }
    // Scaling happens inside the block: width and height shrink, the allocation keeps its full
    // size.
    if (job.flag) Image_ApplyGlobalScale(block, width, height);
    return block;
}

void ImageJobRun(void* userData)
{
    ImageDecodeJob* job = static_cast<ImageDecodeJob*>(userData);
    int32_t width = -1, height = -1;
    uint8_t* pixels = nullptr;
    switch (job->kind)
    {
        case ImageJobKind::PNG:
            pixels = ImageJobDecodePNG(*job, &width, &height);
            break;
        case ImageJobKind::QOI:
            pixels = DecodeQOI(job->bytes, job->byteCount, &width, &height);
            break;
        case ImageJobKind::GIF:
            pixels = ReadGIF(job->bytes, job->byteCount, &width, &height, true);
            break;
        case ImageJobKind::JPEG:
            pixels = ReadJPEG(job->bytes, job->byteCount, &width, &height);
            break;
    }
    // Makes the size agree with the null pointer, whatever the failing decoder left in it.
    if (pixels == nullptr) width = height = -1;
    // The pixels now belong to the callback; nothing here frees them. The job is deleted only
    // after the call returns.
    job->callback(pixels, width, height, job->userData);
    delete job;
}

// A false result means that no job was queued and the callback will not run, so the caller still
// has to deal with userData itself.
bool ImageJobStart(ImageJobKind kind, const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback,
                   void* userData, int32_t taskGroup, bool flag)
{
    if (bytes == nullptr || byteCount == 0 || callback == nullptr || g_JobManager == nullptr) return false;
    ImageDecodeJob* job = new ImageDecodeJob{kind, bytes, byteCount, flag, callback, userData};
    // Once the job is accepted, a worker may already have run and deleted it, so the success path
    // must not touch it again.
    if (g_JobManager->AddJob(ImageJobRun, job, taskGroup) < 0)
    {
        delete job;
        return false;
    }
    return true;
}
} // namespace

bool StartPNGDecode(const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback, void* userData,
                    int32_t taskGroup, bool scale)
{
    return ImageJobStart(ImageJobKind::PNG, bytes, byteCount, callback, userData, taskGroup, scale);
}

bool StartQOIDecode(const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback, void* userData,
                    int32_t taskGroup, bool flag)
{
    return ImageJobStart(ImageJobKind::QOI, bytes, byteCount, callback, userData, taskGroup, flag);
}

bool StartGIFDecode(const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback, void* userData,
                    int32_t taskGroup, bool flag)
{
    return ImageJobStart(ImageJobKind::GIF, bytes, byteCount, callback, userData, taskGroup, flag);
}

bool StartJPEGDecode(const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback, void* userData,
                     int32_t taskGroup, bool flag)
{
    return ImageJobStart(ImageJobKind::JPEG, bytes, byteCount, callback, userData, taskGroup, flag);
}
