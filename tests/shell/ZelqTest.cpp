/*
 * Exercises the search for a record by typed letters, the checks for empty and non-numeric fields,
 * the centring of a window, and the date order and text trimming of a locale. In the search test
 * the typed text lives in the TypeAhead and the found record in ListRecords, so both carry over
 * from one call to the next. The field checks report through the recorded dialogs of TestApp: an
 * answer is queued before each call that is expected to show a message.
 */
#include "CLocaleInfo.h"
#include "TestKit.h"
#include "Zelq.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace zelq_test {

using namespace vk;

namespace {

// Records in memory, searched the way a data control searches: the first
// record whose field begins with the typed text, case-insensitively.
class ListRecords : public RecordSearch {
public:
    explicit ListRecords(QStringList v) : values(std::move(v)) {}
    QVariant searchBookmark() const override { return current; }
    // The bookmark is the index in the list; one that holds no number gives 0, the first record.
    void restoreBookmark(const QVariant& b) override { current = b.toInt(); }
    // A failed search leaves current alone, so the test can tell a kept record from a moved one.
    // The field name is ignored, and an empty prefix matches the first record.
    bool findFirstStartingWith(const QString&, const QString& prefix) override
    {
        for (int i = 0; i < values.size(); ++i)
            if (values[i].startsWith(prefix, Qt::CaseInsensitive)) {
                current = i;
                return true;
            }
        return false;
    }
    QStringList values;
    int current = 0;
};

}  // namespace

TEST(BuscaRegistro, TypeAheadFindsKeepsAndStartsAfresh)
{
    test::TestApp t;
    TypeAhead s;
    ListRecords r({"Alonso", "Garcia", "Gil", "Gomez", "O'Brien"});
    // Three names begin with G; the first of them, Garcia at index 1, is taken.
    BuscaRegistro(t.app, s, r, "Cognoms", 'G');
    EXPECT_EQ(r.current, 1);
    // The text is now "Go", which passes over Garcia and Gil and stops at Gomez, index 3.
    BuscaRegistro(t.app, s, r, "Cognoms", 'o');
    EXPECT_EQ(r.current, 3);
    EXPECT_EQ(s.CriterioBusqueda, "Cognoms like 'Go*'");
    BuscaRegistro(t.app, s, r, "Cognoms", 'x');  // nothing continues "Gox"
    EXPECT_EQ(r.current, 3);
    BuscaRegistro(t.app, s, r, "Cognoms", 'a');  // the failed letter stays typed
    EXPECT_EQ(r.current, 3);
    EXPECT_EQ(s.TextoBusqueda, "Goxa");

    // Two letters go, "Goxa" to "Gox" to "Go", which fits Gomez again.
    BuscaRegistro(t.app, s, r, "Cognoms", 8);  // Backspace removes, never appends
    BuscaRegistro(t.app, s, r, "Cognoms", 8);
    EXPECT_EQ(s.TextoBusqueda, "Go");
    EXPECT_EQ(r.current, 3);

    // The typed text ages out after a pause, then a key starts afresh.
    t.clock->advance(1500);
    EXPECT_TRUE(s.ageOut(t.clock->monotonicMs(), 1000));
    BuscaRegistro(t.app, s, r, "Cognoms", 'O');
    // The quote counts as typed text like a letter: "O'" leads to O'Brien, index 4.
    BuscaRegistro(t.app, s, r, "Cognoms", '\'');
    EXPECT_EQ(r.current, 4);
    EXPECT_EQ(s.TextoBusqueda, "O'");
}

TEST(FieldChecks, CompruebaVacio)
{
    test::TestApp t;
    QLineEdit blank;
    // Blanks alone count as empty; the refused text ends up selected.
    blank.setText("   ");
    t.dialogs->answer(mb::OK);
    EXPECT_FALSE(CompruebaVacio(t.app, &blank, "Nombre"));
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown()[0].text, "Entre un valor para el campo NOMBRE");
    EXPECT_EQ(t.dialogs->shown()[0].icon(), mb::Exclamation);
    EXPECT_EQ(blank.selectedText(), "   ");

    QLineEdit date;
    // With this mask an untouched field reads as "//", not as an empty string, and must still be
    // refused.
    date.setInputMask("99/99/9999");
    t.dialogs->answer(mb::OK);
    EXPECT_FALSE(CompruebaVacio(t.app, &date, "Fecha"));
    date.setText("12122026");
    EXPECT_TRUE(CompruebaVacio(t.app, &date, "Fecha"));

    QComboBox combo;
    t.app.Idioma = 2;
    t.dialogs->answer(mb::OK);
    EXPECT_FALSE(CompruebaVacio(t.app, &combo, "Pista"));
    EXPECT_EQ(t.dialogs->texts().last(), "Enter a value in PISTA");
    // The first item added to an empty combo box becomes its current one, so the check passes
    // without a choice.
    combo.addItem("Monza");
    EXPECT_TRUE(CompruebaVacio(t.app, &combo, "Pista"));

    t.dialogs->clear();
    // With Idioma 0 the field is still refused but no message appears, so no answer is queued.
    t.app.Idioma = 0;
    QLineEdit empty;
    EXPECT_FALSE(CompruebaVacio(t.app, &empty, "x"));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST(FieldChecks, CompruebaNumerico)
{
    test::TestApp t;
    struct Case { const char* text; bool numeric; };
    // Point and comma both serve as decimal sign, and blanks around the number are allowed.
    const Case cases[] = {{"12", true}, {"-3", true}, {" 4 ", true}, {"1.5", true}, {"1,5", true},
                          {"2e3", true}, {"", false}, {"12a", false}, {"abc", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        t.dialogs->clear();
        QLineEdit e;
        e.setText(c.text);
        if (!c.numeric) t.dialogs->answer(mb::OK);
        EXPECT_EQ(CompruebaNumerico(t.app, &e, "Carriles"), c.numeric);
        EXPECT_EQ(t.dialogs->shown().size(), c.numeric ? 0 : 1);
        if (!c.numeric) {
            EXPECT_EQ(t.dialogs->shown()[0].text, "Entre un valor numérico para el campo CARRILES");
            EXPECT_EQ(e.selectedText(), QString(c.text));
        }
    }
}

TEST(CentraForm, PlacementKeepsTheWindowOnScreen)
{
    // 6000 twips on 15360 at 15 twips a pixel: 400 px on 1024.
    EXPECT_EQ(centredPlacement(1024, 768, 400, 300, 1).left, 312);
    // The last argument decides the vertical place: 1 puts the window at the top, 0 centres it,
    // (768 - 300) / 2 = 234.
    EXPECT_EQ(centredPlacement(1024, 768, 400, 300, 1).top, 0);
    EXPECT_EQ(centredPlacement(1024, 768, 400, 300, 0).top, 234);
    // Plain centring would give (800 - 1200) / 2 = -200; the place stops at 0 so that the top left
    // corner stays visible.
    const Placement big = centredPlacement(800, 600, 1200, 900, 0);
    EXPECT_EQ(big.left, 0);
    EXPECT_EQ(big.top, 0);
}

TEST(CLocaleInfo, OrdersAndStripNull)
{
    EXPECT_EQ(CLocaleInfo::orderFromText("0"), "MDY");
    EXPECT_EQ(CLocaleInfo::orderFromText("1"), "DMY");
    EXPECT_EQ(CLocaleInfo::orderFromText("2"), "YMD");
    // The text is cut at the first null character and the blanks around the rest are removed;
    // without a null the whole length is kept.
    EXPECT_EQ(CLocaleInfo::StripNull(QString("  Español ") + QChar(0) + "junk"), "Español");
    EXPECT_EQ(CLocaleInfo::StripNull(QString(256, QChar('x'))).size(), 256);
    CLocaleInfo es(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(es.DateFormatOrder(), "DMY");
    EXPECT_EQ(es.sDecimal(), ",");
    EXPECT_EQ(CLocaleInfo(QLocale(QLocale::English, QLocale::UnitedStates)).DateFormatOrder(), "MDY");
}

}  // namespace zelq_test
