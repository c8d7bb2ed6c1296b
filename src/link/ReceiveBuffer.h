#pragma once
// The receive buffer BufferCom: every byte received since the last reset of
// the link, by index from 0. It grows in fixed blocks, so storing a byte
// never moves or copies the bytes already held, however long the run (a
// day-long endurance race receives tens of megabytes). Indexes are 64-bit.
//
// A reset does not clear the contents: new bytes overwrite them from index 0,
// and the blocks already allocated are reused.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace vk::link {

class ReceiveBuffer {
public:
    static constexpr int kBlockBits = 16;
    static constexpr int64_t kBlockSize = int64_t(1) << kBlockBits;  // 64 KiB
    static constexpr int64_t kBlockMask = kBlockSize - 1;

    // Byte i; i must lie below size().
    uint8_t operator[](int64_t i) const { return blocks_[size_t(i >> kBlockBits)][size_t(i & kBlockMask)]; }
    // The array's element count: one past the last index stored since the
    // last reset (the upper bound of BufferCom plus one).
    int64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Where byte i lives (it stays there until release()).
    const uint8_t* address(int64_t i) const { return &blocks_[size_t(i >> kBlockBits)][size_t(i & kBlockMask)]; }
    // Bytes held by the blocks.
    int64_t capacity() const { return int64_t(blocks_.size()) * kBlockSize; }

    // Stores `n` bytes at indexes at .. at + n - 1 and makes at + n the size;
    // blocks are added as needed, the bytes held never move.
    void store(int64_t at, const uint8_t* bytes, int64_t n);
    void store(int64_t at, const QByteArray& bytes)
    {
        store(at, reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    }
    // Bytes from .. from + n - 1 (clipped to the size) as one array, for
    // listings and tests.
    QByteArray mid(int64_t from, int64_t n) const;
    // Frees every block.
    void release();

private:
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    int64_t size_ = 0;
};

}  // namespace vk::link
