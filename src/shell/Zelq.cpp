/*
 * Type-ahead search, number check and window placement, worked out here without touching a widget.
 * The search keeps its state in the TypeAhead passed in: BuscaRegistro adds a key to the text and
 * moves the records. It never calls ageOut, so a caller that wants old text dropped must do that
 * before passing the next key, which resets lastKeyMs.
 */
#include "Zelq.h"

#include "Arvendo.h"

#include <algorithm>

namespace vk {

bool TypeAhead::ageOut(int64_t nowMs, int64_t pauseMs)
{
    // A pause of exactly pauseMs still keeps the text.
    if (TextoBusqueda.isEmpty() || nowMs - lastKeyMs <= pauseMs) return false;
    TextoBusqueda.clear();
    return true;
}

void BuscaRegistro(Arvendo& app, TypeAhead& s, RecordSearch& records, const QString& field, int16_t keyCode)
{
    const QTime t = app.clock().now().time();
    // 14:05:09 is stored as 140509.
    s.HoraUltimaTecla = t.hour() * 10000 + t.minute() * 100 + t.second();
    s.lastKeyMs = app.clock().monotonicMs();
    // Taken before the search moves anything, so a miss, or an empty field name, can return to
    // this record.
    s.MarcadorBusqueda = records.searchBookmark();
    if (keyCode == 8) {
        s.TextoBusqueda.chop(1);
        if (s.TextoBusqueda.isEmpty()) return;
    } else {
        s.TextoBusqueda.append(QChar(static_cast<char16_t>(keyCode)));
    }
    s.CriterioBusqueda = field + QStringLiteral(" like '") + s.TextoBusqueda + QStringLiteral("*'");
    if (field.isEmpty() || !records.findFirstStartingWith(field, s.TextoBusqueda))
        records.restoreBookmark(s.MarcadorBusqueda);
}

bool isNumericText(const QString& text)
{
    // "1,5" passes as 1.5, but "1.234,5" becomes "1.234.5" and fails.
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // Either separator reads as the decimal point; numbers never depend on
    // the machine's locale.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

Placement centredPlacement(int areaWidth, int areaHeight, int formWidth, int formHeight, int16_t flag)
{
    // Area width 800 and form width 1000 give 400 - 500 = -100, raised to 0 below.
    Placement p{areaWidth / 2 - formWidth / 2, flag != 0 ? 0 : areaHeight / 2 - formHeight / 2};
    // A window larger than the screen keeps its title bar and left edge visible.
    p.left = std::max(0, p.left);
    p.top = std::max(0, p.top);
    return p;
}

}  // namespace vk
