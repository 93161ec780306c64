// The control's own Base64 (RFC 4648 alphabet, no line breaks on output;
// CR, LF and "=" skipped anywhere on input), on the tree's codec
// (platform/base64). A wrapper of its own for the control's answers: -1 for
// any failure, int lengths, a NUL after the text, and a text that may end
// anywhere.
#pragma once

// 0 ok; -1 when data or text is null, the length is 0 or below, or the text
// would not fit an int. `text` must hold Base64EncodedLength(length) + 1
// bytes; it is NUL-terminated and *text_length gets its character count.
int Base64Encode(const unsigned char* data, int length, char* text, int* text_length);

// 0 ok; -1 when text or bytes is null, the length is 0 or below, or a byte
// other than the alphabet, CR, LF and "=" occurs (bytes of 0x80 and above
// included). A buffer of `length` bytes always suffices.
int Base64Decode(const char* text, int length, unsigned char* bytes, int* byte_count);

// 4 * ceil(n / 3); 0 for n of 0 or below and for n whose text would not fit
// an int.
int Base64EncodedLength(int n);
