/*
 * Adds one typed pilot to a race file after checking that the dorsal is free. Command4_Click looks
 * the number up and enables CmdOk only when it is not taken; a key or edit in the dorsal box
 * disables CmdOk again, so a passed check belongs to the number now in the box. CmdOk_Click
 * repeats the validation, writes the row, calls pilotAdded and closes the dialog. Short messages
 * appear in Label4 or as the caption of Command4, and Timer1 puts both back. The database is
 * opened for each check or save and not held between them.
 */
#include "frmPilots.h"
#include "RaceServices.h"

#include "DorsalBox.h"
#include "RosterPilots.h"

#include "Arvendo.h"
#include "Database.h"
#include "OpenWindows.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace vk {

namespace {
// Twips to pixels at 15 twips each, the ratio at 96 dpi; a fraction is cut off. The dialog's 4350
// by 2640 becomes 290 by 176.
int px(double twips) { return int(twips / 15); }
}  // namespace

// The keys are the object names given to the controls, so renaming a control means changing its
// key as well. Entries named "Mensajes:n" are the ones the code picks by number, as in say(4).
const LanguageTable& frmPilots::dorsalTexts()
{
    // The dorsal, name and surname boxes, the apply and close buttons and the
    // messages of the dorsal check, alike in the team roster window.
    static const LanguageTable table{
        {QStringLiteral("Label1(60)"), QStringLiteral("Dorsal"), QStringLiteral("Number")},
        {QStringLiteral("Label1(61)"), QStringLiteral("Nombre"), QStringLiteral("Name")},
        {QStringLiteral("Label1(62)"), QStringLiteral("Apellidos"), QStringLiteral("Surname")},
        {QStringLiteral("CmdOk"), QStringLiteral("Aplicar"), QStringLiteral("Add driver")},
        {QStringLiteral("CmdCancel"), QStringLiteral("Cerrar"), QStringLiteral("Close")},
        {QStringLiteral("Mensajes:0"), QStringLiteral("Introduzca el nº de dorsal"), QStringLiteral("Enter the number of Driver")},
        {QStringLiteral("Mensajes:1"), QStringLiteral("Introduzca el nombre"), QStringLiteral("Enter the name")},
        {QStringLiteral("Mensajes:2"), QStringLiteral("Introduzca los apellidos"), QStringLiteral("Enter the surename")},
        {QStringLiteral("Mensajes:4"), QStringLiteral("Ya existe!!!"), QStringLiteral("Already exist!!!")},
        {QStringLiteral("Mensajes:5"), QStringLiteral("OK!!!"), QStringLiteral("OK!!!")},
        {QStringLiteral("Mensajes:6"), QStringLiteral("Verificar dorsal"), QStringLiteral("Check number")},
        {QStringLiteral("Mensajes:7"),
         QStringLiteral("Dorsal no válido: el 0 marca una plaza vacía en el plan de mangas. Use un dorsal de 1 a 9999999."),
         QStringLiteral("Number not valid: 0 marks an empty seat in the heat plan. Use a number from 1 to 9999999.")},
        {QStringLiteral("Mensajes:8"), QStringLiteral("No válido!!!"), QStringLiteral("Not valid!!!")},
    };
    return table;
}

const LanguageTable& frmPilots::texts()
{
    // Built once, on the first call, from this window's own entry followed by the shared ones; the
    // returned reference stays valid for the rest of the program.
    static const LanguageTable table = [] {
        LanguageTable t{{QStringLiteral("frmPilots"), QStringLiteral("Añadir Pilot"), QStringLiteral("Add Driver")}};
        t.append(dorsalTexts());
        return t;
    }();
    return table;
}

frmPilots::frmPilots(Arvendo& app, const QString& raceFile, RaceKind raceKind, bool quickRaceTab, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      app_(app),
      raceFile_(raceFile)
{
    setObjectName(QStringLiteral("frmPilots"));
    registerWindow(app_.windows(), this);
    setWindowTitle(QStringLiteral("Añadir Piloto"));
    setModal(true);
    setFixedSize(px(4350), px(2640));

    const char* labels[3] = {"Dorsal", "Nombre", "Apellidos"};
    // Maximum lengths of dorsal, name and surname, in the order of the labels. Seven digits match
    // the upper limit of 9999999 given in the message about invalid numbers.
    const int lengths[3] = {7, 100, 255};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(labels[i]), this);
        // The names run from Label1(60) to Label1(62), while the array index runs from 0 to 2; the
        // language table uses the former.
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(60 + i));
        txtPilot[i] = new QLineEdit(this);
        txtPilot[i]->setObjectName(QStringLiteral("txtPilot(%1)").arg(i));
        txtPilot[i]->setMaxLength(lengths[i]);
        Label1[i]->setBuddy(txtPilot[i]);
        grid->addWidget(Label1[i], i, 0);
        // The dorsal box takes one column, which leaves the third free for the check button; the
        // other two boxes span both.
        grid->addWidget(txtPilot[i], i, 1, 1, i == 0 ? 1 : 2);
    }
    Command4 = new QPushButton(QStringLiteral("Verificar dorsal"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    grid->addWidget(Command4, 0, 2);
    // Only digits reach the dorsal, typed or pasted.
    txtPilot[0]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), txtPilot[0]));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    QFont bold = Label4->font();
    bold.setPointSize(12);
    bold.setBold(true);
    Label4->setFont(bold);
    CmdOk = new QPushButton(QStringLiteral("Aplicar"), this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    // Saving starts disabled and is opened only by a successful check in Command4_Click.
    CmdOk->setEnabled(false);
    CmdCancel = new QPushButton(QStringLiteral("Cerrar"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(Label4);
    lay->addLayout(buttons);
    // Tab as the dialog reads: the dorsal and its check first.
    QWidget* const order[] = {txtPilot[0], Command4, txtPilot[1], txtPilot[2], CmdOk, CmdCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    Timer1 = new ClockTimer(app_.clock(), this);
    // One shot per start: each message starts the timer again, and Timer1_Timer clears the message
    // once.
    Timer1->setSingleShot(true);
    Timer1->setInterval(9000);
    connect(Timer1, &ClockTimer::timeout, this, &frmPilots::Timer1_Timer);
    connect(Command4, &QPushButton::clicked, this, &frmPilots::Command4_Click);
    connect(CmdOk, &QPushButton::clicked, this, &frmPilots::CmdOk_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmPilots::CmdCancel_Click);
    // Every key in the dorsal, refused or not, and every change of it asks
    // for a new check.
    onEveryDorsalKey(txtPilot[0], [this] { CmdOk->setEnabled(false); });
    connect(txtPilot[0], &QLineEdit::textEdited, this, [this] { CmdOk->setEnabled(false); });

    // Load.
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    CentraForm(this, 0);
    // The constructor only records whether the dialog suits the race; the opener has to ask
    // usable(). An empty race file path makes it unusable too.
    usable_ = (raceKind == RaceKind::TimePilots || raceKind == RaceKind::DigitalPilots) && !quickRaceTab && !raceFile_.isEmpty();
}

void frmPilots::IdiomaCast()
{
    texts().apply(this, Arvendo::Castellano);
    // Asks for nine messages, numbers 0 to 8, so that the highest one used, 8, is included. The
    // caption of Command4 comes from this list, so it is set after the list is filled.
    Mensajes = texts().mensajes(Arvendo::Castellano, 9);
    Command4->setText(Mensajes.value(6));
}

void frmPilots::IdiomaEng()
{
    texts().apply(this, Arvendo::English);
    Mensajes = texts().mensajes(Arvendo::English, 9);
    Command4->setText(Mensajes.value(6));
}

// Shows a message in Label4 and starts the timer that will clear it. A number outside the list
// gives an empty text.
void frmPilots::say(int message)
{
    Label4->setText(Mensajes.value(message));
    Timer1->start();
}

// Zero is returned as a number here; dorsalUsable then decides on it, so an empty box and an
// unusable number lead to different messages.
std::optional<qlonglong> frmPilots::dorsal() const
{
    bool ok = false;
    const qlonglong n = txtPilot[0]->text().trimmed().toLongLong(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

// Checks the number without writing anything. The outcome shows as the caption of the button
// itself, and the timer later restores that caption.
void frmPilots::Command4_Click()
{
    const std::optional<qlonglong> codi = dorsal();
    if (!codi) {
        say(0);
        return;
    }
    if (!corrections::dorsalUsable(*codi)) {
        CmdOk->setEnabled(false);
        Command4->setText(Mensajes.value(8));
        // Started before the message box, which holds this method until it is answered.
        Timer1->start();
        app_.dialogs().msgBox(Mensajes.value(7), mb::Exclamation);
        return;
    }
    auto db = Database::open(raceFile_);
    if (!db.ok()) {
        TrataError(app_, db.status());
        Timer1->start();
        return;
    }
    Result<bool> taken = corrections::dorsalTaken(**db, *codi);
    // A failed lookup leaves CmdOk as it was; only a definite "not taken" enables it.
    if (!taken.ok()) {
        TrataError(app_, taken.status());
    } else if (!*taken) {
        CmdOk->setEnabled(true);
        Command4->setText(Mensajes.value(5));
    } else {
        CmdOk->setEnabled(false);
        Command4->setText(Mensajes.value(4));
    }
    Timer1->start();
}

// Validates in the order dorsal, name, surname and stops at the first problem, so the user sees
// one message at a time.
void frmPilots::CmdOk_Click()
{
    const std::optional<qlonglong> codi = dorsal();
    if (!codi) return say(0);
    if (!corrections::dorsalUsable(*codi)) {
        CmdOk->setEnabled(false);
        app_.dialogs().msgBox(Mensajes.value(7), mb::Exclamation);
        return;
    }
    if (txtPilot[1]->text().isEmpty()) return say(1);
    if (txtPilot[2]->text().isEmpty()) return say(2);
    auto db = Database::open(raceFile_);
    if (!db.ok()) {
        TrataError(app_, db.status());
        return;
    }
    // The dorsal is checked again where the row is written.
    Result<bool> added =
        corrections::addPilot(**db, corrections::NewPilot{*codi, txtPilot[1]->text(), txtPilot[2]->text(), {}, {}});
    if (!added.ok()) {
        TrataError(app_, added.status());
        return;
    }
    // The insert was refused because the number is taken, although the earlier check may have
    // passed. The user must pick another and check it again before saving.
    if (!*added) {
        CmdOk->setEnabled(false);
        Command4->setText(Mensajes.value(4));
        Timer1->start();
        return;
    }
    // Lets go of the database before the callback, which may open the same file to refresh its
    // grids.
    db->reset();
    // The row is already written at this point, so an unset callback is reported but the dialog
    // still closes as accepted.
    if (pilotAdded) pilotAdded();
    else TrataError(app_, unwiredService(QStringLiteral("frmPilots::pilotAdded")));
    accept();
}

void frmPilots::CmdCancel_Click() { reject(); }

// Restores the captions only. CmdOk keeps its state, so a number that passed the check can still
// be saved after the "OK!!!" has gone.
void frmPilots::Timer1_Timer()
{
    Command4->setText(Mensajes.value(6));
    Label4->clear();
    Timer1->stop();
}

}  // namespace vk
