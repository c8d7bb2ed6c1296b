/*
 * A small modal dialog that takes a lane and a number of laps and adds or removes them through
 * callbacks. The window title picks the direction, `correct` does the work and returns an outcome,
 * and `corrected` is told once it is done. The dialog hides itself and is not destroyed here, so
 * the text in its boxes lasts from one opening to the next unless it is reset. The language
 * methods fill Mensajes, which the accept handler reads by index.
 */
#include "frmMasMenos.h"
#include "RaceServices.h"

#include "Arvendo.h"
#include "MaskedBox.h"
#include "OpenWindows.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFocusEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vk {

const LanguageTable& frmMasMenos::texts()
{
    // Built once, on the first call. The plain keys are the object names set in the constructor,
    // and the number in "Mensajes:n" is the index Command12_Click asks for, so a change on one
    // side needs the same change on the other.
    static const LanguageTable table{
        {QStringLiteral("Label1"), QStringLiteral("Cantidad"), QStringLiteral("Quantity")},
        {QStringLiteral("lblMasMenos"), QStringLiteral("Nº de Carril"), QStringLiteral("Num. Lane")},
        {QStringLiteral("Command12"), QStringLiteral("&Aceptar"), QStringLiteral("&Accept")},
        {QStringLiteral("Command13"), QStringLiteral("&Cancelar"), QStringLiteral("&Cancel")},
        {QStringLiteral("Mensajes:14"), QStringLiteral("Nº de carril no válido"), QStringLiteral("Number of lane not corract.")},
        {QStringLiteral("Mensajes:15"), QStringLiteral("El Nº de carril no existe."), QStringLiteral("Number of lane don't exist.")},
        {QStringLiteral("Mensajes:16"), QStringLiteral("Total vueltas:"), QStringLiteral("Total laps:")},
        {QStringLiteral("Mensajes:17"),
         QStringLiteral("No se pueden quitar vueltas: el total de vueltas del piloto quedaría por debajo de 0."),
         QStringLiteral("Laps can't be removed: the driver's total laps would fall below 0.")},
        // %1 the laps removed, %2 the laps asked for.
        {QStringLiteral("Mensajes:18"),
         QStringLiteral("Se han quitado %1 de las %2 vueltas pedidas: el piloto tenía %1 vueltas en la carrera y su "
                        "total no puede quedar por debajo de 0."),
         QStringLiteral("%1 of the %2 laps asked for have been removed: the driver had %1 laps in the race, and his "
                        "total can't fall below 0.")},
    };
    return table;
}

frmMasMenos::frmMasMenos(Arvendo& app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint), app_(app)
{
    setObjectName(QStringLiteral("frmMasMenos"));
    registerWindow(app_.windows(), this);
    setModal(true);
    // This title is not the one that means adding, so the dialog removes laps unless its title is
    // changed to the ten plus signs before it is accepted.
    setWindowTitle(QStringLiteral("Nº de Carril"));
    lblMasMenos = new QLabel(QStringLiteral("Nº de Carril"), this);
    lblMasMenos->setObjectName(QStringLiteral("lblMasMenos"));
    lblMasMenos->setWordWrap(true);
    mskMasMenos = new QLineEdit(this);
    mskMasMenos->setObjectName(QStringLiteral("mskMasMenos"));
    Label1 = new QLabel(QStringLiteral("Cantidad"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    mskTotal = new QLineEdit(this);
    mskTotal->setObjectName(QStringLiteral("mskTotal"));
    // Each box is named by the label over it.
    lblMasMenos->setBuddy(mskMasMenos);
    Label1->setBuddy(mskTotal);
    // Mask "##": two digit places, blanks allowed.
    for (QLineEdit* e : {mskMasMenos, mskTotal}) {
        e->setMaxLength(2);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,2}")), e));
        e->setFixedWidth(48);
        // The filter sends both boxes through eventFilter, which handles Enter in them and the
        // selection in the count box.
        e->installEventFilter(this);
        makeMaskedBox(e);
    }
    Command12 = new QPushButton(QStringLiteral("&Aceptar"), this);
    Command12->setObjectName(QStringLiteral("Command12"));
    // Qt makes push buttons in a dialog auto-default unless told otherwise. With that off on both
    // buttons, Enter is left to eventFilter and does not click one of them.
    Command12->setAutoDefault(false);
    Command13 = new QPushButton(QStringLiteral("&Cancelar"), this);
    Command13->setObjectName(QStringLiteral("Command13"));
    Command13->setAutoDefault(false);
    auto* grid = new QGridLayout;
    grid->addWidget(lblMasMenos, 0, 0, 1, 2);
    grid->addWidget(mskMasMenos, 1, 0);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(mskTotal, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command12);
    buttons->addWidget(Command13);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    setFixedWidth(320);
    connect(Command12, &QPushButton::clicked, this, &frmMasMenos::Command12_Click);
    connect(Command13, &QPushButton::clicked, this, &frmMasMenos::Command13_Click);

    // Load.
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    CentraForm(this, 0);
    // The count starts at one lap, with a blank in the second place of the mask.
    mskTotal->setText(QStringLiteral("1 "));
}

void frmMasMenos::IdiomaCast()
{
    texts().apply(this, Arvendo::Castellano);
    // 19 takes in indexes up to 18, the highest in texts(). A new message needs a higher number
    // here and in IdiomaEng.
    Mensajes = texts().mensajes(Arvendo::Castellano, 19);
}

void frmMasMenos::IdiomaEng()
{
    texts().apply(this, Arvendo::English);
    Mensajes = texts().mensajes(Arvendo::English, 19);
}

void frmMasMenos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The dialog is shown again after hide(), so the focus is put back on the lane box at each
    // showing and does not stay where it was left.
    mskMasMenos->setFocus();
}

bool frmMasMenos::eventFilter(QObject* o, QEvent* e)
{
    // The count box holds the count to replace ("1 "): it takes the focus
    // with its text selected, by Tab and by a click into it alike, so what
    // is typed replaces the count instead of joining it. The click that
    // brought the focus (the focus comes before the press) is held so it
    // does not put the caret in place of the selection; a click into the
    // box that has the focus already places the caret as usual.
    if (o == mskTotal) {
        switch (e->type()) {
        case QEvent::FocusIn:
            // A click into the box without focus runs so: FocusIn selects "1 " and sets the flag,
            // the press is swallowed, and the release clears the flag. Typing 5 then leaves "5".
            mskTotal->selectAll();
            // Only focus brought by the mouse is followed by a press to hold back; after Tab the
            // flag stays false and the next click works as usual.
            selectingClick_ = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::FocusOut:
            // Clears the flag if the focus goes before the release arrives, so that no later click
            // is swallowed by mistake.
            selectingClick_ = false;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Moves and double clicks are held as well, since a small drag during the click would
            // also change the selection.
            if (selectingClick_) return true;
            break;
        case QEvent::MouseButtonRelease:
            if (selectingClick_) {
                selectingClick_ = false;
                return true;
            }
            break;
        default:
            break;
        }
    }
    if ((o == mskMasMenos || o == mskTotal) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return and the keypad's Enter both accept from either box. Returning true ends the key
        // there, so the dialog does not handle it again.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command12_Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void frmMasMenos::Command12_Click()
{
    // The title is the only sign of direction: exactly ten plus signs add, and any other text
    // removes. Changing or translating it changes what the dialog does.
    const bool add = windowTitle() == QLatin1String("++++++++++");
    if (!correct) {
        TrataError(app_, unwiredService(QStringLiteral("frmMasMenos::correct")));
        hide();
        return;
    }
    // Both texts go on as typed, blanks included; reading them is left to `correct`.
    const corrections::LapCorrectionResult r = correct(mskMasMenos->text(), mskTotal->text(), add);
    // Each outcome but Done hides the dialog and returns, so `corrected` is not called and the
    // count box keeps what was typed. An empty seat and a refusal close without a message from
    // here.
    switch (r.outcome) {
    case corrections::LapCorrectionOutcome::BadLane:
        app_.dialogs().msgBox(Mensajes.value(14), mb::Exclamation);
        hide();
        return;
    case corrections::LapCorrectionOutcome::NoSuchLane:
        app_.dialogs().msgBox(Mensajes.value(15), mb::Exclamation);
        hide();
        return;
    case corrections::LapCorrectionOutcome::EmptySeat:
        hide();
        return;
    case corrections::LapCorrectionOutcome::NothingToRemove:
        app_.dialogs().msgBox(Mensajes.value(17), mb::Exclamation);
        hide();
        return;
    case corrections::LapCorrectionOutcome::Failed:
        TrataError(app_, r.status);
        hide();
        return;
    case corrections::LapCorrectionOutcome::Refused:
        hide();
        return;
    case corrections::LapCorrectionOutcome::Done:
        break;
    }
    // A correction that is done can still carry a fault in its status. It is shown, and the steps
    // below run all the same.
    if (!r.status.ok()) TrataError(app_, r.status);
    // Puts the count back to one lap for the next opening; the lane box keeps its text.
    mskTotal->setText(QStringLiteral("1 "));
    hide();
    // Called with the dialog already hidden and before the message about the floor. In that
    // message the first arg() fills both %1 places and the second fills %2: 3 laps removed of 5
    // asked reads 3 of 5, with 3 again as the laps the driver had.
    if (corrected) corrected(r);
    else TrataError(app_, unwiredService(QStringLiteral("frmMasMenos::corrected")));
    // Fewer laps than asked: the floor stopped the rest.
    if (!add && r.laps < r.asked)
        app_.dialogs().msgBox(Mensajes.value(18).arg(r.laps).arg(r.asked), mb::Information);
}

void frmMasMenos::Command13_Click() { hide(); }

}  // namespace vk
