#pragma once
// The seven command frames the PC sends to the interface device, and the
// sender that writes each of them three times to the lap counter's port.
// The frames have the device's own 21-byte layout (Frame.h): start and end
// markers, model byte 0x04, the command in bytes 1, 7 and 8, and the low
// byte of the sum of bytes 1 to 17 as check byte.
#include "ErrorInfo.h"
#include "Frame.h"

#include <QByteArray>
#include <QString>

namespace vk::iface {

enum class Command { Start, Fin, Abort, InicioPausa, FinPausa, Reset, Pt };

constexpr uint8_t kCommandModel = 0x04;
constexpr uint8_t kTramaOrden = 0x00;
constexpr uint8_t kTramaReset = 0xCA;
constexpr uint8_t kOrdenPt = 0xAA;
constexpr int kCommandRepeats = 3;

// One of the six fixed frames (every command but Pt).
link::FrameBytes fixedCommandFrame(Command c);

// The Pt frame for the minimum time `tiempoMinimo` ("01.00": characters 1-2
// and 4-5 are the two numbers, sent as packed BCD in bytes 9 and 10). A
// number that is not two decimal digits (blanks around it allowed) fails
// with a type mismatch and yields no frame. When the low byte of the sum
// would be a frame marker (0xE0 or 0xEB), the data bytes stay as they are
// and the adjustment byte 19 is 1 with the check byte one above the marker,
// the rule the device uses for its own frames.
Result<link::FrameBytes> ptFrame(const QString& tiempoMinimo);

// The frame of any command; Pt reads `tiempoMinimo`.
Result<link::FrameBytes> commandFrame(Command c, const QString& tiempoMinimo = {});

// The port the commands go out on: MSComm1 of the workspace in the program,
// a fake or a pseudo-terminal in tests.
class CommandPort {
public:
    virtual ~CommandPort() = default;
    virtual Status Output(const QByteArray& bytes) = 0;
};

// Builds a command's frame and writes it three times, as three outputs of
// 21 raw bytes with no pause and nothing read back. The first failing write
// ends the call: no further writes. A Pt value that does not convert writes
// nothing. The port is used as it is: never opened or checked here.
Status sendCommand(CommandPort* port, Command c, const QString& tiempoMinimo = {});

}  // namespace vk::iface
