/*
 * Turns a command into a finished frame and writes it to the port. A frame starts zeroed, gets its
 * command's bytes, then for Pt the two time numbers, and the check byte last, because the sum must
 * cover everything set before it. sendCommand builds the frame before it looks at the port, so a
 * bad minimum time is reported ahead of a missing port.
 */
#include "CommandFrames.h"

namespace vk::iface {

using namespace vk::link;

namespace {

struct CommandBytes {
    uint8_t numContador;
    uint8_t tipoTrama;
    uint8_t fase;
};

CommandBytes bytesOf(Command c)
{
    // Start and Reset share counter 0x01, Fin and Abort share 0x02; only the type or phase byte
    // tells them apart.
    switch (c) {
    case Command::Start: return {0x01, kTramaOrden, 0xA0};
    case Command::Fin: return {0x02, kTramaOrden, static_cast<uint8_t>(Phase::FaseFinCarrera)};
    case Command::Abort: return {0x02, kTramaOrden, static_cast<uint8_t>(Phase::FaseAbortada)};
    case Command::InicioPausa: return {0x03, kTramaOrden, static_cast<uint8_t>(Phase::FaseInicioPausa)};
    case Command::FinPausa: return {0x04, kTramaOrden, static_cast<uint8_t>(Phase::FaseFinPausa)};
    case Command::Reset: return {0x01, kTramaReset, 0x01};
    case Command::Pt: return {0x06, kTramaOrden, kOrdenPt};
    }
    return {0, 0, 0};
}

FrameBytes baseFrame(Command c)
{
    FrameBytes f{};
    const CommandBytes b = bytesOf(c);
    f[MarcaInicio] = kStartMarker;
    f[NumContador] = b.numContador;
    f[Longitud] = kFrameSize;
    f[ModeloContador] = kCommandModel;
    f[TipoTrama] = b.tipoTrama;
    f[Fase] = b.fase;
    f[MarcaFin] = kEndMarker;
    return f;
}

// Sets the check byte (and, when the low byte of the sum is a marker, the
// adjustment byte) from bytes 1 to 17.
void setCheck(FrameBytes& f)
{
    int sum = 0;
    for (int k = NumContador; k <= Milesimas; ++k) sum += f[static_cast<size_t>(k)];
    const auto low = static_cast<uint8_t>(sum & 0xFF);
    // Example: Pt with "17.00" sums 0x06 + 0x15 + 0x04 + 0xAA + 0x17 = 0xE0, a marker, so the
    // check byte becomes 0xE1 and the adjustment 1.
    if (isMarker(low)) {
        f[SumaBytes] = 1;
        f[CheckSum] = static_cast<uint8_t>(low + 1);
    } else {
        f[SumaBytes] = 0;
        f[CheckSum] = low;
    }
}

// Two characters as a number of two decimal digits: the packed BCD byte.
Result<uint8_t> packedBcd(const QString& pair)
{
    const QString t = pair.trimmed();
    if (t.isEmpty()) return ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch")};
    int v = 0;
    for (const QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch")};
        v = v * 10 + (ch.unicode() - '0');
    }
    // The callers pass at most two characters, so v stays within 99 and each digit fits its
    // nibble: "45" gives 4 << 4 | 5 = 0x45. A single digit left after trimming counts as units.
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

}  // namespace

FrameBytes fixedCommandFrame(Command c)
{
    // Pt passed here would go out with both time bytes zero; commandFrame sends it to ptFrame
    // instead.
    FrameBytes f = baseFrame(c);
    setCheck(f);
    return f;
}

Result<FrameBytes> ptFrame(const QString& tiempoMinimo)
{
    const Result<uint8_t> a = packedBcd(tiempoMinimo.mid(0, 2));
    if (!a.ok()) return a.error();
    // The separator at index 2 is skipped unread. A text too short for a second number gives an
    // empty pair, which fails as a type mismatch.
    const Result<uint8_t> b = packedBcd(tiempoMinimo.mid(3, 2));
    if (!b.ok()) return b.error();
    FrameBytes f = baseFrame(Command::Pt);
    f[TipoVuelta] = a.value();
    f[NumCarril] = b.value();
    setCheck(f);
    return f;
}

Result<FrameBytes> commandFrame(Command c, const QString& tiempoMinimo)
{
    if (c == Command::Pt) return ptFrame(tiempoMinimo);
    return fixedCommandFrame(c);
}

Status sendCommand(CommandPort* port, Command c, const QString& tiempoMinimo)
{
    const Result<FrameBytes> frame = commandFrame(c, tiempoMinimo);
    if (!frame.ok()) return frame.status();
    if (!port) return Status::fail(8018, QStringLiteral("Operation valid only when the port is open"));
    const QByteArray bytes(reinterpret_cast<const char*>(frame->data()), kFrameSize);
    for (int i = 0; i < kCommandRepeats; ++i) {
        const Status s = port->Output(bytes);
        if (!s.ok()) return s;
    }
    return {};
}

}  // namespace vk::iface
