/*
 * Reads and writes runs of bytes that may cross block borders: store() first adds blocks, then
 * copies one piece per block, and mid() clips its range to the size.
 */
#include "ReceiveBuffer.h"

#include <algorithm>
#include <cstring>

namespace vk::link {

void ReceiveBuffer::store(int64_t at, const uint8_t* bytes, int64_t n)
{
    if (at < 0 || n < 0) return;
    const int64_t end = at + n;
    while (capacity() < end) blocks_.push_back(std::make_unique<uint8_t[]>(size_t(kBlockSize)));
    int64_t i = at;
    while (i < end) {
        // Stops each copy at the block's end: 10 bytes at index 65530 go as 6 and then 4.
        const int64_t inBlock = std::min(end - i, kBlockSize - (i & kBlockMask));
        std::memcpy(&blocks_[size_t(i >> kBlockBits)][size_t(i & kBlockMask)], bytes + (i - at), size_t(inBlock));
        i += inBlock;
    }
    // The size may shrink here, so a write at index 0 hides older bytes.
    size_ = end;
}

QByteArray ReceiveBuffer::mid(int64_t from, int64_t n) const
{
    from = std::max<int64_t>(from, 0);
    const int64_t to = std::min(from + std::max<int64_t>(n, 0), size_);
    QByteArray out;
    if (to <= from) return out;
    out.reserve(to - from);
    for (int64_t i = from; i < to; ++i) out.append(char((*this)[i]));
    return out;
}

void ReceiveBuffer::release()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
}

}  // namespace vk::link
