#include "TestKit.h"

#include "WorkFolder.h"

namespace vk::test {

bool makeWorkFolder(const QString& dir) { return WorkFolder::setup(dir).ok(); }

TestApp::TestApp() : app(dialogs, clock)
{
    app.DirInicial = dir.path();
    app.Idioma = Arvendo::Castellano;
}

}  // namespace vk::test
