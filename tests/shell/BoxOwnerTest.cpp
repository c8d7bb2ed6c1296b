// The program's boxes belong to the window that asked: they are its
// children (so the window manager keeps them over it and hands it back the
// focus), and that window is the active one again once they close.
#include "AskingWindow.h"
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace box_owner_test {

using namespace vk;

namespace {

// Runs `f` on the first modal box that opens (polled, bounded): a box that
// never shows fails the test instead of hanging it.
void onNextModal(std::function<void(QWidget*)> f)
{
    auto* poll = new QTimer;
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, polls, f] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible()) {
            if (++*polls < 400) return;
            ADD_FAILURE() << "no box opened";
        } else {
            f(box);
        }
        poll->stop();
        poll->deleteLater();
    });
    poll->start(25);
}

struct TwoWindows : ::testing::Test {
    // The workspace fills the screen; the race screen asks.
    QWidget workspace;
    QWidget* asker = new QWidget;
    void SetUp() override
    {
        workspace.setWindowTitle(QStringLiteral("Velkor 2002"));
        workspace.resize(1000, 700);
        workspace.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace));
        asker->setWindowTitle(QStringLiteral("Carrera"));
        asker->resize(600, 400);
        asker->show();
        asker->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(asker));
    }
    void TearDown() override { delete asker; }
};

}  // namespace

TEST_F(TwoWindows, AQuestionBelongsToTheWindowThatAskedWhichIsActiveAgainAfterIt)
{
    QtDialogs dialogs(&workspace);
    QWidget* parent = nullptr;
    QWindow* transient = nullptr;
    onNextModal([&](QWidget* box) {
        parent = box->parentWidget();
        transient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        auto* m = qobject_cast<QMessageBox*>(box);
        ASSERT_TRUE(m);
        m->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.msgBox(QStringLiteral("Se procederá a repetir el carril. Quiere continuar?"), mb::YesNo | mb::Question),
              mb::No);
    EXPECT_EQ(parent, asker);
    EXPECT_EQ(transient, asker->windowHandle());
    EXPECT_TRUE(QTest::qWaitForWindowActive(asker));
    EXPECT_EQ(QApplication::activeWindow(), asker);

    // A file to choose and a notice belong to it as well.
    onNextModal([&](QWidget* box) {
        parent = box->parentWidget();
        static_cast<QDialog*>(box)->reject();
    });
    EXPECT_TRUE(dialogs.openFileName(FileRequest{QStringLiteral("Captura"), QDir::tempPath(), QStringLiteral("*.dat")}).isEmpty());
    EXPECT_EQ(parent, asker);
    EXPECT_TRUE(QTest::qWaitForWindowActive(asker));
    dialogs.notice(QStringLiteral("Exportado"));
    const auto notices = asker->findChildren<QMessageBox*>();
    ASSERT_EQ(notices.size(), 1);
    // A box asked while the notice is in front is the asker's, not the
    // notice's (which goes by itself).
    notices.front()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(notices.front()));
    onNextModal([&](QWidget* box) {
        parent = box->parentWidget();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    dialogs.msgBox(QStringLiteral("Se encuentra en la última manga"), mb::Information);
    EXPECT_EQ(parent, asker);
    delete notices.front();
}

TEST_F(TwoWindows, ABoxAskedFromAnOpenDialogIsTheDialogs)
{
    QtDialogs dialogs(&workspace);
    // "Mod. Man." open over the race screen asks "Seguro que quiere continuar?".
    auto* entry = new QDialog(asker);
    entry->setWindowTitle(QStringLiteral("Entrada de datos manual"));
    entry->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    QWidget* parent = nullptr;
    onNextModal([&](QWidget* box) {
        parent = box->parentWidget();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(dialogs.msgBox(QStringLiteral("Seguro que quiere continuar?"), mb::YesNo | mb::Question), mb::Yes);
    EXPECT_EQ(parent, entry);
    EXPECT_TRUE(QTest::qWaitForWindowActive(entry));
    delete entry;
}

// The window that asked goes while its box is open (a run window replaced
// meanwhile): the box goes with it and the answer is the refusal.
TEST_F(TwoWindows, AWindowThatGoesWhileItsBoxIsOpenTakesTheBoxAndRefuses)
{
    QtDialogs dialogs(&workspace);
    onNextModal([&](QWidget*) {
        delete asker;
        asker = nullptr;
        // A box left open is closed, so that the test ends.
        QTimer::singleShot(2000, [] {
            if (auto* left = qobject_cast<QDialog*>(QApplication::activeModalWidget())) left->done(QMessageBox::Yes);
        });
    });
    EXPECT_EQ(dialogs.msgBox(QStringLiteral("Seguro que quiere cerrar la carrera?"), mb::YesNo | mb::Critical), mb::No);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A question that follows another at once ("Quiere repetir el carril?"
// answered "Sí", then "Seguro que quiere eliminar los datos del carril?")
// comes before the window manager has handed the focus back: no window is
// active yet. It is still the asker's, not the workspace's, which would
// come in front of the race screen.
TEST_F(TwoWindows, AQuestionRightAfterAnotherBelongsToTheSameWindow)
{
    QtDialogs dialogs(&workspace);
    QList<QWidget*> parents;
    auto answerYes = [&](QWidget* box) {
        parents << box->parentWidget();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    };
    onNextModal([&](QWidget* box) {
        answerYes(box);
        // The focus leaves with the box, and comes back later.
        QTimer::singleShot(0, [&] { onNextModal(answerYes); });
    });
    ASSERT_EQ(dialogs.msgBox(QStringLiteral("Quiere repetir el carril?"), mb::YesNo | mb::Question), mb::Yes);
    EXPECT_EQ(dialogs.msgBox(QStringLiteral("Seguro que quiere eliminar los datos del carril?"), mb::YesNo | mb::Question),
              mb::Yes);
    EXPECT_EQ(parents, (QList<QWidget*>{asker, asker}));
}

// A question the race screen's own timer asks (the abort's "Quiere repetir
// el carril?", then its "Seguro que quiere eliminar...") while the operator
// is in the workspace belongs to the race screen, which comes in front with
// it and stays there; a dialog open over the race screen keeps its boxes.
TEST_F(TwoWindows, AQuestionAWindowsTimerAsksIsThatWindowsWhateverWindowIsActive)
{
    QtDialogs dialogs(&workspace);
    workspace.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace));
    QList<QWidget*> parents;
    auto answerYes = [&](QWidget* box) {
        parents << box->parentWidget();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    };
    {
        const AskingFor asking(asker);
        onNextModal([&](QWidget* box) {
            answerYes(box);
            QTimer::singleShot(0, [&] { onNextModal(answerYes); });
        });
        ASSERT_EQ(dialogs.msgBox(QStringLiteral("Quiere repetir el carril?"), mb::YesNo | mb::Question), mb::Yes);
        EXPECT_EQ(dialogs.msgBox(QStringLiteral("Seguro que quiere eliminar los datos del carril?"),
                                 mb::YesNo | mb::Question),
                  mb::Yes);
        EXPECT_TRUE(QTest::qWaitForWindowActive(asker));

        auto* entry = new QDialog(asker);
        entry->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
        onNextModal(answerYes);
        dialogs.msgBox(QStringLiteral("Seguro que quiere continuar?"), mb::YesNo | mb::Question);
        delete entry;
    }
    EXPECT_EQ(parents.size(), 3);
    EXPECT_EQ(parents.value(0), asker);
    EXPECT_EQ(parents.value(1), asker);
    EXPECT_NE(parents.value(2), asker) << "the dialog's own box";
    EXPECT_NE(parents.value(2), &workspace);

    // Once it has asked, the active window decides again.
    workspace.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace));
    EXPECT_EQ(askingWindow(), &workspace);
}

}  // namespace box_owner_test
