#pragma once

#include <cstdint>

class IceKey;
class lstream;

// The archive's cipher key: one process-wide level-0 IceKey, set each time an archive file is opened. The key
// is formed from the 8-byte mask and the 40-byte block of the archive settings (ArchiveSettings.h) and exists
// only inside the cipher's schedule.

IceKey& ArchiveKey();
// True once a key has been set since the last archive open; enciphered entries are refused otherwise.
bool ArchiveKeyIsSet();

// Key byte j = mask[j] XOR block[j] XOR block[j + 8] XOR ... XOR block[j + 32]. Does nothing unless block is
// given, length is exactly 40 and the mask setting is present. Sets the stream's key flag.
void SetArchiveKey(lstream& stream, const std::uint8_t* block, int length);

// Forgets the key, then sets it from the block setting when there is one.
void SetArchiveKeyFromSettings(lstream& stream);

// No key, as at start-up. For tests and the archive reset.
void ForgetArchiveKey();
