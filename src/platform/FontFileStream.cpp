#include "platform/FontFileStream.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The file and the last block read from it. FreeType reads some structures a few bytes at a time (a CID
// font's charset and FDSelect ranges, thousands of them; a glyph's metrics): served from the block, they
// cost one read per block instead of one per value.
struct Source {
    int fd = -1;
    unsigned long blockSize = FontFileStream::kDefaultBlock;
    unsigned long blockOffset = 0;
    unsigned long blockLength = 0;
    std::unique_ptr<unsigned char[]> block;
};

unsigned long readFile(int fd, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    // A count of 0 asks for a seek: 0 means it is possible.
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    auto* source = static_cast<Source*>(stream->descriptor.pointer);
    if (count >= source->blockSize)
        return readFile(source->fd, offset, buffer, count);
    if (offset < source->blockOffset || offset + count > source->blockOffset + source->blockLength) {
        if (!source->block)
            source->block = std::make_unique<unsigned char[]>(source->blockSize);
        source->blockOffset = offset;
        source->blockLength = readFile(source->fd, offset, source->block.get(), source->blockSize);
    }
    const unsigned long available = std::min(count, source->blockOffset + source->blockLength - offset);
    std::memcpy(buffer, source->block.get() + (offset - source->blockOffset), available);
    return available;
}

void closeSource(FT_Stream stream)
{
    auto* source = static_cast<Source*>(stream->descriptor.pointer);
    if (!source)
        return;
    if (source->fd >= 0)
        ::close(source->fd);
    delete source;
    stream->descriptor.pointer = nullptr;
}

} // namespace

namespace FontFileStream {

FT_Stream open(RegularFile file, unsigned long blockSize)
{
    if (!file.isOpen() || file.size() <= 0)
        return nullptr;
    const unsigned long size = static_cast<unsigned long>(file.size());
    const int fd = file.release();
    // FreeType reads a few tables here and there, never the file through: the kernel's read-ahead would
    // bring in the whole file at the first read (up to read_ahead_kb, 8 MB on some disks). A first start
    // over 20,000 files not yet in memory read 1.4 GB for what it used, and waited 8.8 s for it, not 3.4 s.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    auto* stream = new FT_StreamRec {};
    stream->size = size;
    stream->descriptor.pointer = new Source { fd, std::max(blockSize, 1ul), 0, 0, nullptr };
    stream->read = readAt;
    stream->close = closeSource;
    return stream;
}

void destroy(FT_Stream stream)
{
    if (!stream)
        return;
    closeSource(stream);
    delete stream;
}

} // namespace FontFileStream
