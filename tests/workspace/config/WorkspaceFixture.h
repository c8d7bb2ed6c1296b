#pragma once
// A workspace over a fresh working folder: slot.mdb made by WorkFolder, rows
// seeded by SQL, the serial port pointed at a missing device (so no real
// port is ever opened), the window loaded offscreen.
#include "Arvendo.h"
#include "Database.h"
#include "TestKit.h"
#include "WorkFolder.h"
#include "RaceSession.h"
#include "TabGeneral.h"
#include "frmConfig.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace vk {
class Program;
}

namespace vk::test {

// The whole program over the test's context and session, as main builds it
// (tests/app/ProgramKit.cpp; tests that use it link velkor_app).
std::shared_ptr<Program> buildProgram(TestApp& t, RaceSession& session);
frmConfig* programWorkspace(Program& program);

// Builds the workspace through the program's composition root.
struct WholeProgram {};

// A working folder of the test's own (an empty folder, such as a small disk
// the test mounted) instead of the temporary one.
struct InFolder {
    QString path;
};

struct Workspace {
    // `seed`: SQL statements run on slot.mdb before the load.
    explicit Workspace(uint8_t idioma = Arvendo::Castellano, const QStringList& seed = {}, bool load = true)
        : Workspace(InFolder{}, idioma, seed, load)
    {
    }

    // The same in the folder `folder` (the temporary one when empty).
    Workspace(InFolder folder, uint8_t idioma, const QStringList& seed = {}, bool load = true)
    {
        if (!folder.path.isEmpty()) t.app.DirInicial = folder.path;
        t.app.Idioma = idioma;
        auto made = WorkFolder::setup(t.app.DirInicial);
        EXPECT_TRUE(made.ok()) << made.error().description.toStdString();
        run(seed);
        // Port 1 of this folder is a link to nothing: opening it fails the same way everywhere.
        QFile::link(t.path(QStringLiteral("no-such-device")), t.path(QStringLiteral("COM1")));
        run({QStringLiteral("UPDATE Configuracio SET Port = 1")});
        w = std::make_unique<frmConfig>(t.app, session);
        showAndLoad(load);
    }

    // The workspace of the whole program, made by the composition root that
    // main uses: the run windows, the interface screens on the workspace's
    // port, the practice screens and the statistics come with it.
    Workspace(WholeProgram, uint8_t idioma = Arvendo::Castellano, bool load = true)
    {
        t.app.Idioma = idioma;
        auto made = WorkFolder::setup(t.app.DirInicial);
        EXPECT_TRUE(made.ok()) << made.error().description.toStdString();
        QFile::link(t.path(QStringLiteral("no-such-device")), t.path(QStringLiteral("COM1")));
        run({QStringLiteral("UPDATE Configuracio SET Port = 1")});
        program = buildProgram(t, session);
        w.reset(programWorkspace(*program));
        showAndLoad(load);
    }

    void showAndLoad(bool load)
    {
        w->resize(1024, 700);
        w->show();
        if (load) {
            // The load reports the missing device of port 1 once.
            t.dialogs->answer(mb::OK);
            w->Form_Load();
        }
    }

    // Quits and starts again on the same working folder: the workspace
    // unloads (every tab must be clean) and a new one loads slot.mdb.
    void restart()
    {
        ASSERT_FALSE(program) << "restart() rebuilds the workspace alone";
        EXPECT_TRUE(w->Form_Unload());
        w.reset();
        w = std::make_unique<frmConfig>(t.app, session);
        showAndLoad(true);
    }

    void run(const QStringList& sql)
    {
        if (sql.isEmpty()) return;
        auto db = Database::open(t.path(QStringLiteral("slot.mdb")));
        ASSERT_TRUE(db.ok()) << db.error().description.toStdString();
        for (const QString& s : sql) {
            const Status st = (*db)->exec(s);
            ASSERT_TRUE(st.ok()) << s.toStdString() << ": " << st.error().description.toStdString();
        }
    }

    // A value read straight from slot.mdb.
    QVariant scalar(const QString& sql)
    {
        auto db = Database::open(t.path(QStringLiteral("slot.mdb")));
        if (!db.ok()) return {};
        auto v = (*db)->scalar(sql);
        return v.ok() ? *v : QVariant();
    }

    QString state() const
    {
        QString s;
        for (const char* n : {"nuevo", "abrir", "guardar", "borrar", "cancelar", "imprimir"})
            s += w->tool(QString::fromLatin1(n))->isEnabled() ? QLatin1Char('2') : QLatin1Char('3');
        return s;
    }

    template <class T = QWidget>
    T* find(const QString& name) const
    {
        return w->findChild<T*>(name);
    }

    void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }

    QStringList shown() const { return t.dialogs->texts(); }

    // The lap counter on the device `slave` (a pseudo-terminal) that the
    // folder's COM1 names, the port opened on it.
    bool plugLapCounter(const QString& slave)
    {
        const QString com1 = t.path(QStringLiteral("COM1"));
        QFile::remove(com1);
        return QFile::link(slave, com1) && w->openPort(1, QStringLiteral("56000,N,8,1")).ok();
    }
    // The lap counter the end-to-end tests play on `slave`: model 3 in the
    // counter's box, the lane change `laneChangeSeconds` after a segment's
    // end (60: the test moves the lanes itself), and a lost port answered
    // "No" so that it never asks again.
    bool plugTestCounter(const QString& slave, const QString& laneChangeSeconds = QStringLiteral("60"))
    {
        t.dialogs->setDefaultAnswer(mb::No);
        w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);
        w->tabGeneral->Text2->setText(laneChangeSeconds);
        return plugLapCounter(slave);
    }

    TestApp t;
    RaceSession session;
    // Declared before the workspace: it outlives it (the panel libraries).
    std::shared_ptr<Program> program;
    std::unique_ptr<frmConfig> w;
};

inline QString pilotRow(int codi, const QString& nom, const QString& cognoms, const QString& club = QStringLiteral("Club"))
{
    return QStringLiteral("INSERT INTO Pilots (Codi, Nom, Cognoms, Club) VALUES (%1, '%2', '%3', '%4')")
        .arg(codi)
        .arg(QString(nom).replace("'", "''"), QString(cognoms).replace("'", "''"), club);
}

}  // namespace vk::test
