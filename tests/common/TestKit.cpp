#include "TestKit.h"

namespace vk::test {

TestApp::TestApp() : app(dialogs, clock)
{
    app.DirInicial = dir.path();
    app.Idioma = Arvendo::Castellano;
}

}  // namespace vk::test
