#pragma once
// Shared helpers of every window: field checks before a save, the type-ahead
// search of the grids, and window placement.
#include <QString>
#include <QVariant>
#include <cstdint>

class QWidget;

namespace vk {

class Arvendo;

// What the type-ahead search needs of a data control.
class RecordSearch {
public:
    virtual ~RecordSearch() = default;
    virtual QVariant searchBookmark() const = 0;
    virtual void restoreBookmark(const QVariant& bookmark) = 0;
    // Makes current the first record whose `field` begins with `prefix`
    // (case-insensitive, the text taken literally); false when none does.
    virtual bool findFirstStartingWith(const QString& field, const QString& prefix) = 0;
};

// State of the type-ahead search, one for every grid of the program.
struct TypeAhead {
    QString TextoBusqueda;
    int32_t HoraUltimaTecla = 0;   // time of day of the last key, hhmmss
    int64_t lastKeyMs = 0;         // monotonic time of the last key (ageing)
    QVariant MarcadorBusqueda;
    QString CriterioBusqueda;

    // Empties the typed text when more than `pauseMs` passed since the last key.
    bool ageOut(int64_t nowMs, int64_t pauseMs);
};

// Type-ahead search for one typed key. Backspace removes the last typed
// character; any other code is appended.
void BuscaRegistro(Arvendo& app, TypeAhead& state, RecordSearch& records, const QString& field, int16_t keyCode);

// True when `control` holds a value; otherwise tells the operator, focuses
// the control and returns false.
bool CompruebaVacio(Arvendo& app, QWidget* control, const QString& displayName);
// True when `control` holds a number; otherwise tells the operator, focuses
// and selects the control and returns false.
bool CompruebaNumerico(Arvendo& app, QWidget* control, const QString& displayName);
// Whether a text reads as a number (signed, decimal point or comma, exponent).
bool isNumericText(const QString& text);
// The text value of an input control (line edit, combo, list, spin box).
QString controlText(const QWidget* control);

// Centres `form` horizontally, and vertically when `flag` is 0 (top at 0
// otherwise), on the screen or, for a child window, in its parent's area.
// Never places the window above or left of the visible area.
void CentraForm(QWidget* form, int16_t flag);
// The position CentraForm gives a window of `size` in an area of `area`.
struct Placement { int left; int top; };
Placement centredPlacement(int areaWidth, int areaHeight, int formWidth, int formHeight, int16_t flag);

}  // namespace vk
