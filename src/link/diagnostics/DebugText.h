#pragma once
// The texts of the link diagnostics window: the byte count, the listing of a
// range of the receive buffer, the field-by-field reading of the frames in a
// range, and the dumps of the race screen's tables. Castilian only, lines
// broken by CR LF. Nothing here changes the decoder's state.
#include "Table2D.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace vk::link::diag {

inline const QString kCrLf = QStringLiteral("\r\n");

// Byte i of the receive buffer, or -1 when i lies outside it.
using ByteAt = std::function<int(int64_t index)>;

// The range of the two boxes. "Al Byte" not a whole number: no range (the
// commands list nothing); "Del Byte" not a whole number: from index 0.
struct ByteRange {
    int64_t from = 0;
    int64_t to = -1;
};
std::optional<ByteRange> parseRange(const QString& desde, const QString& hasta);

// "Nº de bytes": a line break and the index of the last stored byte.
QString byteCountText(int64_t punteroEscritura);

// "Listar Bytes": every frame start opens a line "Byte 000000123 224", the
// other bytes follow as " 5".
QString listBytes(const ByteAt& byteAt, const ByteRange& range);

// A byte as "161 - A1".
QString valueForm(int b);

// "Interpreta Bytes": the frames of the range, assembled as the decoder
// does but without resynchronising or checking, each shown once per counter.
QString interpretBytes(const ByteAt& byteAt, const ByteRange& range);

// The lines of one assembled frame (bytes 0 to 20).
QString frameLines(const uint8_t (&frame)[21]);

// The table dump: "(r,c) value" lines, columns 0 to lastColumn, rows
// separated by an empty line.
QString dumpTable(const Table2D& table, int lastColumn);

}  // namespace vk::link::diag
