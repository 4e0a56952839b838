#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/archive/ArchiveFileInfo.h"
#include "platform/ReadingFile.h"

// The input stream through which the image codecs and the scene loader read every file. A path that exists on
// disk is read from disk; any other path is looked up in the first ".dat" archive named by a leading part of the
// path, and the whole entry is then served, deciphered, unscrambled and decompressed, from memory.
//
// Owns the disk file handle (disk mode) or the decoded entry (archive mode). The open archive file, its
// directory, the scramble table and the cipher key are process-wide (see ArchiveState.h).
//
// State, kept as callers have always observed it:
// - eof() is the stream's bad state, never "end of file reached": in archive mode it is true only when no entry
//   is held; on disk only after a device read error (or without a disk stream at all).
// - A short read on disk clears the good state, so is_open() becomes false; later reads then read nothing.
//   A short read in archive mode sets nothing: callers see it through gcount().
// - tellg() never returns -1: it reports the position whatever the state.
class lstream {
public:
    // Open-mode bits and protection as the callers pass them. The stream only ever reads, in binary, and never
    // creates a file, whatever the mode says.
    static constexpr int in = 0x01;
    static constexpr int nocreate = 0x20;
    static constexpr int binary = 0x80;
    static constexpr int defaultMode = in | nocreate | binary;
    static constexpr int defaultProtection = 0644;

    // Seek directions.
    static constexpr int beg = 0;
    static constexpr int cur = 1;
    static constexpr int end = 2;

    lstream();
    explicit lstream(const char* fileName, int mode = defaultMode, int prot = defaultProtection);
    ~lstream();
    lstream(const lstream&) = delete;
    lstream& operator=(const lstream&) = delete;

    // Returns non-zero when an archive entry was opened or a disk stream was created; whether the disk file
    // opened is seen through is_open().
    int open(const char* fileName, int mode = defaultMode, int prot = defaultProtection);
    int close();

    lstream& seekg(std::int64_t offset, int direction);
    lstream& read(char* buffer, int count);
    lstream& read(unsigned char* buffer, int count);
    lstream& read(signed char* buffer, int count);

    std::uint64_t tellg() const;
    // Bytes delivered by the last read.
    int gcount() const { return lastCount_; }
    bool is_open() const;
    bool eof() const;

    // The open archive's entries in chain order, "the lstream header" left out; empty unless is_open().
    std::vector<ArchiveFileInfo> ListArchive() const;

    // Closes this stream and the process-wide archive file, and forgets the archive's directory.
    void CloseArchive();

private:
    bool OpenFromArchive(const char* fileName);
    void OpenOnDisk(const char* fileName);
    lstream& ReadBytes(std::uint8_t* buffer, int count);

    friend void SetArchiveKey(lstream& stream, const std::uint8_t* block, int length);

    int keySet_ = 0;
    bool error_ = false;
    bool inArchive_ = false;
    std::uint32_t position_ = 0;
    std::uint32_t size_ = 0;
    int lastCount_ = 0;

    // Disk mode: the stream object exists after every disk open, even when the file did not open.
    bool diskStream_ = false;
    std::unique_ptr<ReadingFile> diskFile_;
    bool diskFail_ = false;
    bool diskBad_ = false;

    // Archive mode: the whole decoded entry.
    bool holdsEntry_ = false;
    std::vector<std::uint8_t> buffer_;
};
