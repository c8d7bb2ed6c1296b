// The masked boxes' caret and typing: a click into an empty box starts at
// its first place, and a character typed into a box that holds all its
// places takes a place instead of being dropped.
#include "MaskedBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// This file's own names, apart from those of the files compiled with it.
namespace masked_box_test {

using namespace vk;

namespace {

// A "##" box with a blank prompt, as the lap correction box has them.
std::unique_ptr<QLineEdit> twoPlaces(const QString& text)
{
    auto box = std::make_unique<QLineEdit>();
    box->setMaxLength(2);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,2}")), box.get()));
    makeMaskedBox(box.get());
    box->setText(text);
    box->resize(80, 24);
    box->show();
    QApplication::setActiveWindow(box.get());
    return box;
}

enum class Caret { ClickLeft, ClickRight, AsLeft };

void place(QLineEdit* box, Caret caret)
{
    if (caret == Caret::AsLeft) {
        box->setFocus();
        return;
    }
    const int x = caret == Caret::ClickLeft ? 2 : box->width() - 3;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
}

}  // namespace

TEST(MaskedBox, ATwoPlaceBoxTakesWhatIsTypedWhereverTheCaretIs)
{
    const struct {
        const char* before;
        Caret caret;
        const char* typed;
        const char* after;
    } cases[] = {
        {"  ", Caret::ClickRight, "3", "3 "},  // past the blanks: at the first place
        {"  ", Caret::ClickLeft, "3", "3 "},
        {"  ", Caret::AsLeft, "3", "3 "},      // caret left after the opener's text
        {"  ", Caret::ClickRight, "12", "12"},
        {"1 ", Caret::ClickRight, "2", "12"},  // the first blank place
        {"12", Caret::ClickRight, "3", "12"},  // every place taken
        {"  ", Caret::ClickRight, "a", "  "},  // the validator still refuses
        {"", Caret::ClickRight, "7", "7"},     // room enough: typed as usual
    };
    for (const auto& c : cases) {
        auto box = twoPlaces(QString::fromLatin1(c.before));
        place(box.get(), c.caret);
        QTest::keyClicks(box.get(), QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text().toStdString(), std::string(c.after)) << "'" << c.before << "' " << int(c.caret) << " " << c.typed;
    }
}

TEST(MaskedBox, AClickIntoAnEmptyInputMaskStartsAtTheFirstPlace)
{
    QLineEdit box;
    box.setInputMask(QStringLiteral("99/99/9999"));
    makeMaskedBox(&box);
    box.resize(160, 24);
    box.show();
    QApplication::setActiveWindow(&box);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 3, box.height() / 2));
    EXPECT_EQ(box.cursorPosition(), 0);
    QTest::keyClicks(&box, QStringLiteral("01022024"));
    EXPECT_EQ(box.text().toStdString(), "01/02/2024");
    // A box holding a date keeps the caret where the click puts it.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 3, box.height() / 2));
    EXPECT_GT(box.cursorPosition(), 0);
}

}  // namespace masked_box_test
