#include "MSComm.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // No test touches the machine's serial ports: every working folder names
    // its port (a pseudo-terminal, or a device that does not exist).
    vk::link::MSComm::setDeviceGuard([](const QString& device) {
        if (!device.startsWith(QLatin1String("/dev/ttyS")) && !device.startsWith(QLatin1String("/dev/ttyUSB"))) return true;
        ADD_FAILURE() << "The test opened the machine's serial device " << device.toStdString()
                      << ": its working folder names no COMn entry.";
        return false;
    });
    return RUN_ALL_TESTS();
}
