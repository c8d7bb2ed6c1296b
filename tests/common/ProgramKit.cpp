// The whole program for the end-to-end tests: the same composition root as
// main, over the test's context (scripted dialogs, a clock moved by hand)
// and the panel libraries of the build.
#include "Program.h"
#include "TestKit.h"
#include "RaceSession.h"
#include "frmConfig.h"

#include <memory>

namespace vk::test {

std::shared_ptr<Program> buildProgram(TestApp& t, RaceSession& session)
{
    return std::make_shared<Program>(t.app, session, QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
}

frmConfig* programWorkspace(Program& program) { return program.makeWorkspace(nullptr); }

}  // namespace vk::test
