// The test kit's whileModal: the action runs on the box while the box's own
// modal loop holds it open, and a test that goes wrong around a box fails
// instead of hanging in that loop.
#include "TestKit.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace modal_watch_test {

using namespace vk;

TEST(WhileModal, TheActionRunsInsideTheBoxsModalLoop)
{
    QDialog box;
    bool inside = false;
    const auto watch = test::whileModal<QDialog>([&](QDialog* d) {
        inside = d == &box && d->isVisible() && QApplication::activeModalWidget() == d;
        d->accept();
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_TRUE(inside);
    EXPECT_TRUE(watch.ran());
}

// Each way a test can go wrong around a box: the box's modal loop ends and
// the test is told why.
TEST(WhileModal, ATestThatGoesWrongAroundABoxFailsAndGoesOn)
{
    QDialog box;
    // The action leaves the box open (an assertion in it failed, say).
    EXPECT_NONFATAL_FAILURE(
        {
            const auto watch = test::whileModal<QDialog>([](QDialog*) {});
            EXPECT_EQ(box.exec(), QDialog::Rejected);
        },
        "QDialog left open by the test's action: closed");
    // A box of another class opens.
    EXPECT_NONFATAL_FAILURE(
        {
            const auto watch =
                test::whileModal<QMessageBox>([](QMessageBox* m) { m->accept(); }, test::ModalOpens::Must, 200);
            EXPECT_EQ(box.exec(), QDialog::Rejected);
            EXPECT_FALSE(watch.ran());
        },
        "no QMessageBox opened within 200 ms, closed QDialog in its place");
    // No box opens at all.
    EXPECT_NONFATAL_FAILURE({ const auto watch = test::whileModal<QDialog>([](QDialog* d) { d->accept(); }); },
                            "no QDialog opened");
    // A box that may open and does not.
    const auto watch = test::whileModal<QDialog>([](QDialog* d) { d->accept(); }, test::ModalOpens::May);
    EXPECT_FALSE(watch.ran());
}

}  // namespace modal_watch_test
