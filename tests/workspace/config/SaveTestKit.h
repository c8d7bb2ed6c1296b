#pragma once
// Helpers of the save tests.
#include "FileErrors.h"
#include "WorkspaceFixture.h"

namespace vk::test {

// The workspace's own connection to slot.mdb refuses every write from now on
// (or again accepts them), as a write-protected file does; a file mode would
// not stop a test run by root.
inline void makeReadOnly(Workspace& ws, bool on = true)
{
    auto db = Database::shared(ws.t.path(QStringLiteral("slot.mdb")));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE((*db)->exec(on ? QStringLiteral("PRAGMA query_only = 1") : QStringLiteral("PRAGMA query_only = 0")).ok());
}

// What the operator is told when slot.mdb refuses a write: the file, whole,
// cannot be written.
inline QString masterReadOnlyText(Workspace& ws)
{
    return readOnlyFileText(ws.t.app.Idioma, ws.t.path(QStringLiteral("slot.mdb")));
}

}  // namespace vk::test
