#pragma once
// The dorsal box of the add-pilot frames: every key typed into it, a refused
// one and one that changes nothing included, withdraws the check that
// `checked` (its Comprobar) gave, which `applies` shows.
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace vk::test {

inline void expectEveryDorsalKeyWithdrawsTheCheck(QLineEdit* dorsal, const std::function<void()>& check,
                                                  QPushButton* applies)
{
    const struct {
        Qt::Key key;
        int cursor;
    } cases[] = {{Qt::Key_X, 2}, {Qt::Key_Minus, 2}, {Qt::Key_3, 2}, {Qt::Key_Backspace, 0}, {Qt::Key_Delete, 2}};
    for (const auto& c : cases) {
        dorsal->setText(QStringLiteral("12"));
        check();
        ASSERT_TRUE(applies->isEnabled());
        dorsal->setCursorPosition(c.cursor);
        QTest::keyClick(dorsal, c.key);
        EXPECT_FALSE(applies->isEnabled()) << QKeySequence(c.key).toString().toStdString();
    }
}

}  // namespace vk::test
