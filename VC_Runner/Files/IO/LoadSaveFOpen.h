// File handles over engine buffers: a file opened here is read whole into memory, reads, writes
// and seeks work on that copy, and a handle opened for writing writes it back to the save area
// when it is closed. Nothing is written between the open and the close, so two handles on one name
// work on independent copies and the one closed last decides the content. A binary read-only handle
// is opened and measured at the open and read at its first access: the engine's writes replace a
// file (a new file renamed over the name), so the open file still holds what it held at the open.
// A handle is used by one thread at a time and takes no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IBuffer;

struct LoadSaveFile
{
    // The file's bytes (a grow buffer, alignment 1): its position is the file position and its
    // used size the end of the data, which is also what a writable handle writes back.
    IBuffer* buffer = nullptr;
    bool textMode = false;    // the mode letters held "t"
    char* fileName = nullptr; // the name written back to on close (memory-manager copy); null: read-only
    bool writable = false;    // opened with "w", "a" or "+"
    // A binary read-only handle not read yet: the open file and its length at the open (-1: read).
    int pendingFile = -1;
    int32_t pendingLength = 0;
};

// The mode letters that count are "r", "w", "a", "+" and "t", anywhere in the text. With "r" or
// "a" the existing content is loaded: the bundle's copy first, else the save area's; in text mode
// a UTF-8 byte-order mark (EF BB BF) at the start of more than two bytes is passed over; "a" puts
// the position at the end. Null when a read-only open finds the file in neither place, or for a
// missing name; an open for writing never fails here. A binary read-only open ("r" without "w",
// "a", "+" or "t") reads the bytes at the first access that needs them (LoadSave_fsize and
// LoadSave_ftell do not); bytes that can no longer be read then leave the data empty.
LoadSaveFile* LoadSave_fopen(const char* name, const char* mode);
// A read-only handle over a copy of `length` bytes (no name, never written back, no mark skipped).
LoadSaveFile* LoadSave_fopenBytes(const uint8_t* bytes, int32_t length);
// Writes a writable handle's data back to the save area and frees the handle either way; true when
// the write-back succeeded, false for a read-only handle or a failed write.
bool LoadSave_fclose(LoadSaveFile* file);

int32_t LoadSave_ftell(const LoadSaveFile* file);
// Origin 0: the position is max(offset, 0); 1: moves by the offset, stopping at 0; 2: the offset
// counts back from the end, the result held within 0 to the end. Another origin leaves the
// position. Returns the new position.
int32_t LoadSave_fseek(LoadSaveFile* file, int32_t offset, int32_t origin);
// The end of the data (its length in bytes).
int32_t LoadSave_fsize(const LoadSaveFile* file);
// True when the position is at or past the end of the data (a null handle included).
bool LoadSave_feof(const LoadSaveFile* file);
// True at the end, or when the byte at the position is CR or LF; the position does not move.
bool LoadSave_feoln(const LoadSaveFile* file);
// The byte at the position as a signed 8-bit value (0x80 to 0xFF read as -128 to -1), advancing
// by one; at the end the position moves one further and the result is -1. A byte 0xFF and the end
// give the same number: tell them apart by LoadSave_feof after the read.
int32_t LoadSave_fgetc(LoadSaveFile* file);
// Appends the bytes from the position up to the end or the next CR or LF (which is not taken) and
// moves past them, as LoadSave_fgetc until LoadSave_feoln would; the number of bytes taken.
size_t LoadSave_freadline(LoadSaveFile* file, std::string* out);
// Skips white space, reads a number written as text at the position (the C library's conversion,
// which never reads past the end of the data), stores it and moves past its characters. Returns
// how many characters the number took, 0 (and the value 0) when no number starts there.
int32_t LoadSave_freadreal(LoadSaveFile* file, double* value);
// Copies size x count bytes from the position, fewer at the end; the bytes copied.
size_t LoadSave_fread(void* destination, size_t size, size_t count, LoadSaveFile* file);
// Writes size x count bytes at the position, growing the data; the bytes written.
size_t LoadSave_fwrite(const void* source, size_t size, size_t count, LoadSaveFile* file);
// Writes a zero-terminated text without its zero, every LF not preceded by CR (a LF at the very
// start included) written as CR LF; the bytes written after that change (0 for an empty text).
size_t LoadSave_fputs(LoadSaveFile* file, const char* text);
// The same for `length` bytes that may hold zeros.
size_t LoadSave_fputsLength(LoadSaveFile* file, const char* text, size_t length);
