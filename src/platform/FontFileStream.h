#pragma once

#include "platform/RegularFile.h"

typedef struct FT_StreamRec_* FT_Stream;

// A FreeType stream over an open font file, read with pread: the file is never mapped. Mapping and
// unmapping files on many threads at once costs a TLB shootdown across all cores each time, which
// dominated a full index build; a map counts every page the face touches as the process's own (a CJK
// collection is 20 to 27 MB) where a read keeps only what FreeType asked for; and a mapped file cut short
// while a face reads it raises SIGBUS, where a short read is only an error FreeType reports.
//
// Open a face on it with FT_OPEN_STREAM; FreeType closes the file when the last face opened on it goes,
// and the stream record is freed by destroy() after that. One stream serves one thread at a time, as its
// faces do.
namespace FontFileStream {

// Reads shorter than a block are served from the last block read, of this many bytes by default.
inline constexpr unsigned long kDefaultBlock = 4096;

// Takes the file over; null when it is not open or empty.
FT_Stream open(RegularFile file, unsigned long blockSize = kDefaultBlock);
// Closes the file when FreeType did not, and frees the record. Null is ignored.
void destroy(FT_Stream stream);

} // namespace FontFileStream
