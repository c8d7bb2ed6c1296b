#include "TestKit.h"

#include "WorkFolder.h"

#include <gtest/gtest.h>

namespace vk::test {

bool makeWorkFolder(const QString& dir) { return WorkFolder::setup(dir).ok(); }

TestApp::TestApp() : app(dialogs, clock)
{
    app.DirInicial = dir.path();
    app.Idioma = Arvendo::Castellano;
    // A box, file or printer choice the test did not script fails the test
    // and is refused (No / Cancel).
    dialogs->onUnscripted([](const MessageBoxRequest& r) {
        ADD_FAILURE() << "unscripted box: " << r.text.toStdString();
    });
}

}  // namespace vk::test
