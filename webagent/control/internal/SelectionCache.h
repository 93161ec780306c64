// Sealing texts into cache entries and opening them again. The entries are
// sealed envelopes (malloc blocks released with FreeCipherBuffer).
#pragma once

// Seals `length` bytes of `text`; the new envelope replaces *entry (the old
// one is released). 1 on success, 0 on failure (the entry untouched).
int PutCacheEntry(const char* text, int length, unsigned char** entry, int* entry_length);

// Opens an entry into a new block: the text and one zero byte (release with
// free), *text_length its length. 1 on success, 0 on failure (outputs
// untouched).
int GetCacheEntry(const unsigned char* entry, int entry_length, char** text, int* text_length);
