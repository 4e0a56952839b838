#pragma once

// The value in lower-case hexadecimal ("%x"), in one process-wide buffer that the next call overwrites.
const char* HexText(unsigned value);
