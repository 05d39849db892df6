// The bounds-checked reads shared by the curve and sequence record readers: 32-bit words and text
// references at a cursor, each checked against the end of its range before it is read.
#pragma once

#include <cstdint>

#include "Runner/Runner_Container.h"

// `Reader` derives from this and gives `c` (a cursor with `file` and `at`), `End()` (the file offset
// its reads must stay before) and `Fail(what)` (records the failure on the file; returns false).
// Every read moves the cursor past what it read; a read that does not fit, or a text reference
// outside the file, fails through `Fail` and leaves the cursor where it was.
template <class Reader> struct SequenceRangeReader
{
    bool Fits(uint64_t bytes) const
    {
        const uint64_t at = Self().c->at;
        const uint64_t end = Self().End();
        return at <= end && bytes <= end - at;
    }
    bool I32(int32_t* out, const char* what)
    {
        if (!Fits(4) || !Self().c->file->ReadI32(Self().c->at, out)) return Self().Fail(what);
        Self().c->at += 4;
        return true;
    }
    bool U32(uint32_t* out, const char* what)
    {
        if (!Fits(4) || !Self().c->file->ReadU32(Self().c->at, out)) return Self().Fail(what);
        Self().c->at += 4;
        return true;
    }
    bool F32(float* out, const char* what)
    {
        if (!Fits(4) || !Self().c->file->ReadF32(Self().c->at, out)) return Self().Fail(what);
        Self().c->at += 4;
        return true;
    }
    // A string offset: 0 gives null; any other must name a text inside the file.
    bool Text(const char** out, const char* what)
    {
        uint32_t reference = 0;
        if (!U32(&reference, what)) return false;
        if (!Self().c->file->ResolveString(reference, out))
        {
            Self().c->file->ClearError();
            return Self().Fail(what);
        }
        return true;
    }
    // A count whose entries of at least `entryBytes` each must fit in the rest of the range.
    bool Count(int32_t* out, uint64_t entryBytes, const char* what)
    {
        if (!I32(out, what)) return false;
        if (*out < 0 || !Fits(static_cast<uint64_t>(*out) * entryBytes)) return Self().Fail(what);
        return true;
    }

  private:
    Reader& Self() { return static_cast<Reader&>(*this); }
    const Reader& Self() const { return static_cast<const Reader&>(*this); }
};
