/*
 * Turns received bytes, assembled frames and tables into text, returning strings and keeping no
 * state between calls. Bytes come through a ByteAt callback, whose negative result means there is
 * no byte at that index and is skipped. interpretBytes() gathers the bytes into one 21-byte frame
 * and passes it to frameLines(), which reads the coded fields through phaseLabel() and laneOf().
 */
#include "DebugText.h"

#include "Frame.h"

namespace vk::link::diag {

std::optional<ByteRange> parseRange(const QString& desde, const QString& hasta)
{
    bool okTo = false;
    const qlonglong to = hasta.trimmed().toLongLong(&okTo);
    if (!okTo) return std::nullopt;
    bool okFrom = false;
    const qlonglong from = desde.trimmed().toLongLong(&okFrom);
    return ByteRange{okFrom ? from : 0, to};
}

QString byteCountText(int64_t punteroEscritura) { return kCrLf + QString::number(punteroEscritura); }

QString listBytes(const ByteAt& byteAt, const ByteRange& range)
{
    QString out;
    // Both ends are included, so the default ByteRange of 0 to -1 lists nothing.
    for (int64_t i = range.from; i <= range.to; ++i) {
        const int b = byteAt(i);
        if (b < 0) continue;
        if (b == 0xE0)
            out += kCrLf + QStringLiteral("Byte ") + QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')) +
                   QLatin1Char(' ') + QString::number(b);
        else
            out += QLatin1Char(' ') + QString::number(b);
    }
    return out;
}

QString valueForm(int b) { return QString::number(b) + QStringLiteral(" - ") + QString::number(b, 16).toUpper(); }

namespace {

// An empty result makes frameLines() leave out the phase line.
QString phaseLabel(uint8_t b)
{
    switch (static_cast<Phase>(b)) {
    case Phase::Fase1: return QStringLiteral("1ª Fase de Carrera  ");
    case Phase::Fase2: return QStringLiteral("2ª Fase de Carrera  ");
    case Phase::Fase3: return QStringLiteral("3ª Fase de Carrera  ");
    case Phase::FaseFinCarrera: return QStringLiteral("Fin de Carrera  ");
    case Phase::FaseInicioPausa: return QStringLiteral("Inicio Pausa  ");
    case Phase::FaseFinPausa: return QStringLiteral("Fin Pausa  ");
    case Phase::FaseAbortada: return QStringLiteral("Carrera Abortada ");
    case Phase::FaseLider: return QStringLiteral("Va Lider  ");
    default: return {};
    }
}

// The lane of line 6: the port block of byte 4 and the lane bit of byte 10;
// lane 1 when either matches nothing.
int laneOf(uint8_t port, uint8_t bit)
{
    int base = -1;
    switch (port) {
    case 0:
    case 1: base = 0; break;
    case 2: base = 8; break;
    case 3: base = 16; break;
    case 4: base = 24; break;
    default: break;
    }
    int index = -1;
    for (int k = 0; k < 8; ++k)
        if (bit == (0x80 >> k)) index = k;
    // Port 2 with bit 0x20 gives 8 + 2 + 1 = lane 11. Ports 0 and 1 both stand for lanes 1 to 8.
    if (base < 0 || index < 0) return 1;
    return base + index + 1;
}

}  // namespace

QString frameLines(const uint8_t (&f)[21])
{
    QString out;
    auto line = [&out](const QString& s) { out += kCrLf + s; };
    // Leaves an empty line between this frame and the text before it.
    line(QString());
    out += kCrLf + QStringLiteral("Nº de contador ") + valueForm(f[1]);
    line(QStringLiteral("Modelo de Korvat Lap Counter ") + valueForm(f[3]));
    if (f[4] == 0)
        line(QStringLiteral("No es 4 Port  ") + valueForm(f[4]));
    else if (f[4] >= 1 && f[4] <= 4)
        line(QStringLiteral("4 Ports Canal  ") + valueForm(f[4]));
    const QString phase = phaseLabel(f[8]);
    if (!phase.isEmpty()) line(phase + valueForm(f[8]));
    line((f[9] == 0xA8 ? QStringLiteral("Volta Rápida  ") : QStringLiteral("Volta Normal  ")) + valueForm(f[9]));
    if (f[10] != 0) line(QStringLiteral("Nº de carril  ") + QString::number(laneOf(f[4], f[10])));
    // The bytes are printed as hex digits, so BCD reads as a decimal number: 0x01 and 0x05 give
    // "105". The low byte is padded to two digits only behind a nonzero high byte, and no line is
    // written when both are zero.
    if (f[11] != 0)
        line(QStringLiteral("Nº de Voltal  ") + QString::number(f[11], 16).toUpper() +
             QStringLiteral("%1").arg(f[12], 2, 16, QLatin1Char('0')).toUpper());
    else if (f[12] != 0)
        line(QStringLiteral("Nº de Voltal  ") + QString::number(f[12], 16).toUpper());
    line(QStringLiteral("Horas  ") + valueForm(f[13]));
    line(QStringLiteral("Minutos  ") + valueForm(f[14]));
    line(QStringLiteral("Segundos  ") + valueForm(f[15]));
    line(QStringLiteral("Centesimas  ") + valueForm(f[16]));
    line(QStringLiteral("Milesimas  ") + valueForm(f[17]));
    line(QStringLiteral("CheckSum  ") + valueForm(f[18]));
    line(QStringLiteral("Valor Suma de Bytes  ") + valueForm(f[19]));
    return out;
}

QString interpretBytes(const ByteAt& byteAt, const ByteRange& range)
{
    QString out;
    uint8_t frame[21] = {};
    int position = 0;
    // Lies outside the byte range, so the first complete frame is shown whatever its counter is.
    int lastCounter = -1;
    for (int64_t i = range.from; i <= range.to; ++i) {
        const int b = byteAt(i);
        if (b < 0) continue;
        // The count rises before the markers are tested, so a start marker always lands at 0, the
        // byte after it at 1, and an end marker at 20 however many bytes came before it.
        position = position + 1;
        if (b == 0xE0) position = 0;
        if (b == 0xEB) position = 20;
        // The count never needs to grow past the frame: anything above 20
        // is dropped until the next start marker.
        if (position > 21) position = 21;
        if (position <= 20) frame[position] = static_cast<uint8_t>(b);
        // Only the counter of the last frame shown is compared, so a frame sent several times in a
        // row appears once.
        if (position == 20 && frame[1] != lastCounter) {
            lastCounter = frame[1];
            out += frameLines(frame);
        }
    }
    return out;
}

QString dumpTable(const Table2D& table, int lastColumn)
{
    QString out;
    for (int r = 0; r < table.rowCount(); ++r) {
        // Each entry already ends in a line break, so this one makes the empty line between rows.
        out += kCrLf;
        for (int c = 0; c <= lastColumn; ++c)
            out += QStringLiteral("(%1,%2) ").arg(r).arg(c) + table.text(r, c) + kCrLf;
    }
    return out;
}

}  // namespace vk::link::diag
