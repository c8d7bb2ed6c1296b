#pragma once
// The workspace's serial port MSComm1 as the port of the command frames.
#include "CommandFrames.h"
#include "MSComm.h"

namespace vk::iface {

class MSCommPort : public CommandPort {
public:
    explicit MSCommPort(link::MSComm& comm) : comm_(comm) {}
    Status Output(const QByteArray& bytes) override { return comm_.Output(bytes); }

private:
    link::MSComm& comm_;
};

}  // namespace vk::iface
