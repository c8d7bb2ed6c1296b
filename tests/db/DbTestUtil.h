#pragma once
// Small helpers of the data layer tests.
#include "Database.h"
#include "TestKit.h"
#include "WorkFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vk::test {

// A temporary working folder made by the setup code.
struct DbFolder {
    QTemporaryDir dir;
    DbFolder() { EXPECT_TRUE(makeWorkFolder(dir.path())); }
    QString path(const QString& rel) const { return dir.filePath(rel); }
    std::shared_ptr<Database> open(const QString& rel) const
    {
        auto db = Database::open(path(rel));
        EXPECT_TRUE(db.ok()) << db.error().description.toStdString();
        return db.ok() ? *db : nullptr;
    }
};

inline std::string str(const QString& s) { return s.toStdString(); }
inline std::string str(const Status& s) { return std::to_string(s.error().number) + " " + s.error().description.toStdString(); }

}  // namespace vk::test
