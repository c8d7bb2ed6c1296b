/*
 * Builds the general parameters form, fills it from the current row of Data1 and reports the state
 * of the lap counter's serial port. Changes to the club name and the lists only mark the tab as
 * modified through markChanged, whereas the lane-change time is written to Data1 as soon as its
 * box loses the focus. While the tab is visible a one-second timer rewrites the port state, and a
 * language change rewrites it too. The static text functions build port messages from one
 * bilingual table and need no tab instance.
 */
#include "TabGeneral.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "MSComm.h"
#include "SaveRules.h"
#include "Texts.h"
#include "TrataError.h"
#include "Zelq.h"
#include "frmConfig.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vk {

namespace {
// readParameters finds the stored model by comparing it with these texts, and cmbContaV_Click
// decides by their index, so both the spelling and the order matter.
const QStringList kModels{QStringLiteral("Korvat 200"), QStringLiteral("Korvat 300"),
                          QStringLiteral("Korvat INTERFACE")};

// Texts of the port state: %1 the port ("COM1"), %2 the device it opens,
// %3 the settings.
const LanguageTable& portTexts()
{
    // Each row holds the key, the Spanish text and the English text. Both languages must use the
    // same placeholders, because the callers pass the same arguments whichever text is chosen. The
    // table is built on the first call and then shared.
    static const LanguageTable t{
        {"PortOpen", "Puerto %1 (%2) abierto: %3", "Port %1 (%2) open: %3"},
        {"PortClosed", "Puerto %1 (%2) cerrado", "Port %1 (%2) closed"},
        {"PortLost", "Puerto %1 (%2): el dispositivo se ha desconectado y no llegarán vueltas. Compruebe el cuenta vueltas.",
         "Port %1 (%2): the device has gone and no laps will arrive. Check the lap counter."},
        {"NoDevice", "sin dispositivo", "no device"},
        {"Missing", "El puerto %1 no existe: se ha intentado abrir el dispositivo serie %2 y no existe.",
         "Port %1 does not exist: the serial device %2 was tried and does not exist."},
        // %1 the port, %2 its entry in the working folder, %3 what it leads to.
        {"NotSerialLink",
         "El puerto %1 no se puede abrir: la entrada %2 de la carpeta de trabajo lleva a %3, que no es un dispositivo "
         "serie. Haga que lleve al dispositivo del cuenta vueltas (por ejemplo /dev/ttyUSB0).",
         "Port %1 cannot be opened: the entry %2 of the working folder leads to %3, which is not a serial device. "
         "Make it lead to the lap counter's device (for example /dev/ttyUSB0)."},
        {"NotSerialEntry",
         "El puerto %1 no se puede abrir: la entrada %2 de la carpeta de trabajo no es un dispositivo serie. Cámbiela "
         "por un enlace al dispositivo del cuenta vueltas (por ejemplo /dev/ttyUSB0).",
         "Port %1 cannot be opened: the entry %2 of the working folder is not a serial device. Replace it by a link to "
         "the lap counter's device (for example /dev/ttyUSB0)."},
        {"InUse",
         "El puerto %1 (%2) está en uso por otro programa y no se puede abrir. Cierre el programa que lo usa (otro "
         "Velkor 2002, o un programa de comunicaciones); después abra el puerto de nuevo guardando los parámetros "
         "generales, o con \"Opciones\", \"Resetear puerto\" en la pantalla de carrera.",
         "Port %1 (%2) is in use by another program and cannot be opened. Close the program that uses it (another "
         "Velkor 2002, or a terminal program); then open the port again by saving the general parameters, or with "
         "\"Options\", \"Resetear puerto\" on the race screen."},
        {"NotSerialDevice", "El puerto %1 no se puede abrir: %2 no es un dispositivo serie.",
         "Port %1 cannot be opened: %2 is not a serial device."},
        {"NoPort",
         "Los parámetros generales no indican ningún puerto: el puerto del cuenta vueltas queda cerrado. Elija el "
         "puerto en Parámetros generales y guárdelos.",
         "The general parameters name no port: the lap counter's port stays closed. Choose the port in General "
         "parameters and save them."},
    };
    return t;
}
}

// The lists are filled before their signals are connected, so building the form does not run the
// change handlers or mark the tab.
TabGeneral::TabGeneral(frmConfig& owner) : WorkspaceTab(owner, frmConfig::TGeneral)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanGeneral"));
    stylePanel(panel);
    panel->setMaximumWidth(720);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);

    txtNomClub = makeEdit(panel, QStringLiteral("txtNomClub"));
    addField(grid, 0, 0, QStringLiteral("Label1(0)"), txtNomClub, 2);

    cmbContaV[0] = makeList(panel, QStringLiteral("cmbContaV(0)"), kModels);
    addField(grid, 1, 0, QStringLiteral("Label1(1)"), cmbContaV[0]);
    // This list is given no place in the grid and stays hidden; the code still resets its index
    // along with the model.
    cmbContaV[1] = makeList(panel, QStringLiteral("cmbContaV(1)"), kModels + QStringList{QStringLiteral("Korvat 400")});
    cmbContaV[1]->hide();
    cmbContaV[2] = makeList(panel, QStringLiteral("cmbContaV(2)"), {QStringLiteral("4800"), QStringLiteral("56000")});
    // The label is hidden together with its list; cmbContaV_Click later finds it by the object
    // name Label1(76).
    auto* speedLabel = addField(grid, 2, 0, QStringLiteral("Label1(76)"), cmbContaV[2]);
    cmbContaV[2]->hide();
    speedLabel->hide();

    QStringList ports;
    // Entry i holds port i + 1, so COM1 has index 0 and COM8 index 7; readParameters relies on
    // this when it selects n - 1.
    for (int i = 1; i <= 8; ++i) ports << QStringLiteral("COM%1").arg(i);
    cmbPort = makeList(panel, QStringLiteral("cmbPort"), ports);
    addField(grid, 3, 0, QStringLiteral("Label1(72)"), cmbPort);

    Combo1 = makeList(panel, QStringLiteral("Combo1"), {QStringLiteral("English"), QStringLiteral("Español")});
    addField(grid, 4, 0, QStringLiteral("Label1(78)"), Combo1);

    Text2 = makeEdit(panel, QStringLiteral("Text2"), 2, Typing::Digits);
    Text2->setText(QStringLiteral("6"));
    // Pasted text obeys the same rule as typed keys: digits only.
    Text2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), Text2));
    Text2->setMaximumWidth(60);
    addField(grid, 5, 0, QStringLiteral("Label1(79)"), Text2);

    Check1 = makeCheck(panel, QStringLiteral("Check1"), QStringLiteral("Ocultar publicidad"));
    Check1->hide();

    lblEstadoPuerto = makeLabel(panel, QStringLiteral("lblEstadoPuerto"));
    lblEstadoPuerto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblEstadoPuerto->setWordWrap(true);
    grid->addWidget(lblEstadoPuerto, 6, 0, 1, 3);
    // The filter refits the label's height whenever its width changes, as the text then wraps
    // differently.
    lblEstadoPuerto->installEventFilter(this);
    // The timer is only prepared here; showEvent starts it and hideEvent stops it.
    portWatch_ = new ClockTimer(f.app().clock(), this);
    portWatch_->setInterval(1000);
    connect(portWatch_, &ClockTimer::timeout, this, &TabGeneral::showPortState);
    connect(&f, &frmConfig::languageApplied, this, &TabGeneral::showPortState);

    for (QComboBox* c : {cmbContaV[0], cmbContaV[2], cmbPort, Combo1}) c->setMinimumWidth(200);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    outer->addWidget(panel, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(1);

    // currentIndexChanged also fires when code changes the index, so loading the parameters passes
    // through these handlers and marks the tab just as a choice by the user does.
    for (int i = 0; i < 3; ++i)
        connect(cmbContaV[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbContaV_Click(i); });
    connect(cmbPort, &QComboBox::currentIndexChanged, this, [this] { cmbPort_Click(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { f.Combo1_Click(); });
    // Every key typed in the club name marks the tab; so does an edit by the mouse.
    txtNomClub->installEventFilter(this);
    // textEdited, unlike textChanged, does not fire on setText, so loading the name leaves the tab
    // unmarked.
    connect(txtNomClub, &QLineEdit::textEdited, this, [this] { markChanged(); });
    Text2->installEventFilter(this);
}

void TabGeneral::markChanged()
{
    f.markModified(frmConfig::TGeneral);
}

// Choosing a model resets what depends on it: index 0 hides the speed and sets it to 4800, index 1
// or 2 shows it and sets it to 56000, and an empty choice hides it without changing its value.
// Setting the other two lists can call this method again with index 1 or 2, which only marks the
// tab, so the recursion ends there.
void TabGeneral::cmbContaV_Click(int index)
{
    if (index == 0) {
        cmbContaV[1]->setCurrentIndex(-1);
        const int model = cmbContaV[0]->currentIndex();
        const bool showSpeed = model == 1 || model == 2;
        cmbContaV[2]->setVisible(showSpeed);
        if (auto* l = findChild<QLabel*>(QStringLiteral("Label1(76)"))) l->setVisible(showSpeed);
        if (model == 0) cmbContaV[2]->setCurrentIndex(0);
        else if (showSpeed) cmbContaV[2]->setCurrentIndex(1);
    }
    markChanged();
}

void TabGeneral::cmbPort_Click() { markChanged(); }

// Watches three widgets: keys in the club name mark the tab, keys in the time box are filtered,
// and a resize of the port label refits it. Returning true swallows the event; everything else
// goes on to the base class.
bool TabGeneral::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtNomClub && e->type() == QEvent::KeyPress) {
        if (keyAsciiOf(static_cast<QKeyEvent*>(e)) != 0) markChanged();
    } else if (o == Text2 && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // A key with no typed character gives 0 and passes, so only characters that are not digits
        // are swallowed here.
        if (const int16_t k = typedCharOf(key); k != 0 && !acceptsKey(Typing::Digits, k)) return true;
        // Return leaves the box as Tab does; leaving it stores the time.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !isShortcut(key)) {
            // sendEvent delivers before it returns, so an event on the stack is enough. The focus
            // leaving the box then comes back to this filter as FocusOut and stores the time.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(Text2, &tab);
            return true;
        }
    } else if (o == lblEstadoPuerto && e->type() == QEvent::Resize) {
        fitPortLabel();
    } else if (o == Text2 && e->type() == QEvent::FocusOut) {
        Text2_LostFocus();
    }
    return WorkspaceTab::eventFilter(o, e);
}

// Each field is read and reported on its own, so a failure in one does not keep the others from
// being loaded.
void TabGeneral::readParameters()
{
    Arvendo& app = f.app();
    auto v = dc::field(f.Data1, QStringLiteral("nomclub"));
    if (!v.ok()) TrataError(app, v.status());
    else txtNomClub->setText(v->toString());

    auto model = dc::field(f.Data1, QStringLiteral("contavoltes"));
    if (!model.ok()) {
        TrataError(app, model.status());
    } else {
        // A stored model that matches no entry leaves the model and speed lists as they were, and
        // the speed is then not read.
        for (int i = 0; i < cmbContaV[0]->count(); ++i) {
            if (cmbContaV[0]->itemText(i) != model->toString()) continue;
            // Must come before the speed is selected, because a change of model runs
            // cmbContaV_Click, which sets a default speed. With index 1 stored together with 4800,
            // the handler first selects 56000 and the loop below then puts 4800 back.
            cmbContaV[0]->setCurrentIndex(i);
            cmbContaV[1]->setCurrentIndex(0);
            cmbContaV[1]->hide();
            auto speed = dc::field(f.Data1, QStringLiteral("velocitat"));
            if (!speed.ok()) {
                TrataError(app, speed.status());
                break;
            }
            for (int s = 0; s < cmbContaV[2]->count(); ++s)
                if (cmbContaV[2]->itemText(s) == speed->toString()) cmbContaV[2]->setCurrentIndex(s);
            break;
        }
    }

    // A Port that cannot be read or names no port leaves the port closed
    // (the load opens none): told as such.
    const int n = storedPort();
    // With eight entries in the list, 0 gives the message that no port is named, 9 gives error
    // 380, and 3 selects index 2, COM3.
    if (n < 1)
        app.dialogs().msgBox(noPortText(app.Idioma), mb::Exclamation);
    else if (n > cmbPort->count())
        TrataError(app, ErrorInfo{380, QStringLiteral("Invalid property value")});
    else
        cmbPort->setCurrentIndex(n - 1);
}

// Folds every unusable value into 0: a failed read, Null, a text that is no number, and negatives,
// so -3 gives 0 while 5 stays 5. There is no upper limit here; the caller checks the number
// against its list.
int TabGeneral::storedPort() const
{
    auto port = dc::field(f.Data1, QStringLiteral("Port"));
    if (!port.ok() || port->isNull()) return 0;
    bool ok = false;
    const int n = port->toInt(&ok);
    return ok ? std::max(n, 0) : 0;
}

// Null and a failed read both show 6, but only Null is written back. After a failed read the error
// is reported and the stored field is left alone.
void TabGeneral::readLaneChangeTime()
{
    auto v = dc::field(f.Data1, QStringLiteral("tempscanvi"));
    if (v.ok() && !v->isNull()) {
        Text2->setText(v->toString());
        return;
    }
    Text2->setText(QStringLiteral("6"));
    // Pasted text obeys the same rule as typed keys: digits only.
    Text2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), Text2));
    if (!v.ok()) {
        TrataError(f.app(), v.status());
        return;
    }
    TrataError(f.app(), dc::writeFields(f.Data1, {{QStringLiteral("tempscanvi"), 6}}));
}

// Stores the time without waiting for the tab to be saved, which is why typing in this box does
// not mark the tab.
void TabGeneral::Text2_LostFocus()
{
    // Read as a whole number by its digits: a text that is none stores nothing.
    const auto seconds = saverules::laneChangeSeconds(Text2->text());
    if (!seconds) return;
    // When the rule yields another number than the one typed, the box is changed to show the value
    // that will be stored.
    if (saverules::parseWhole(Text2->text()) != seconds) Text2->setText(QString::number(*seconds));
    // While the master has a problem it is reported and nothing is written; the box keeps its
    // text.
    if (f.masterProblem() != MasterProblem::None) {
        f.reportMasterProblem();
        return;
    }
    TrataError(f.app(), dc::writeFields(f.Data1, {{QStringLiteral("tempscanvi"), *seconds}}));
}

// The lost state counts only for an open port; a closed one reads as closed whatever `lost` says.
// Port 3 with an empty device, closed, gives "Port COM3 (no device) closed" in English.
QString TabGeneral::portStateText(uint8_t idioma, int commPort, const QString& device, bool open,
                                  const QString& settings, bool lost)
{
    const QString port = QStringLiteral("COM%1").arg(commPort);
    const QString dev = device.isEmpty() ? portTexts().text(QStringLiteral("NoDevice"), idioma) : device;
    // Passing all the values in one arg call replaces the placeholders in a single pass, so a
    // device path that itself contains something like %1 is left intact.
    if (open && lost) return portTexts().text(QStringLiteral("PortLost"), idioma).arg(port, dev);
    if (open) return portTexts().text(QStringLiteral("PortOpen"), idioma).arg(port, dev, settings);
    return portTexts().text(QStringLiteral("PortClosed"), idioma).arg(port, dev);
}

void TabGeneral::fitPortLabel()
{
    // A wrapped state (a long device path) keeps every line in sight.
    const QRect area = lblEstadoPuerto->contentsRect();
    // Without a width there is nothing to wrap against; the resize that brings one calls this
    // method again.
    if (area.width() <= 0) return;
    lblEstadoPuerto->ensurePolished();  // the bold of its style sheet counts
    const QFontMetrics fm(lblEstadoPuerto->font());
    // The rectangle is far taller than any state text, so only the width limits the wrapping. The
    // label's own margins are then added: with a label 40 high, contents 36 high and wrapped text
    // 48 high, the result is 48 + 40 - 36 = 52.
    const int height = fm.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, lblEstadoPuerto->text())
                           .height() +
                       lblEstadoPuerto->height() - area.height();
    // Setting the height can itself cause a resize, which comes back here through the event
    // filter; the comparison ends that loop once the height fits.
    if (lblEstadoPuerto->minimumHeight() != height) lblEstadoPuerto->setMinimumHeight(height);
}

QString TabGeneral::missingPortText(uint8_t idioma, int commPort, const QString& device)
{
    const QString dev = device.isEmpty() ? portTexts().text(QStringLiteral("NoDevice"), idioma) : device;
    return portTexts().text(QStringLiteral("Missing"), idioma).arg(QStringLiteral("COM%1").arg(commPort), dev);
}

// Picks one of three explanations: no entry in the working folder, an entry that is a link, or an
// entry of another kind. The link test looks at the file system at the moment of the call, so the
// text describes the entry as it is then.
QString TabGeneral::notSerialPortText(uint8_t idioma, int commPort, const QString& entry, const QString& device)
{
    // Any language code other than English is treated as Spanish, so an unexpected value still
    // selects a text.
    idioma = idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    const QString port = QStringLiteral("COM%1").arg(commPort);
    if (entry.isEmpty()) return portTexts().text(QStringLiteral("NotSerialDevice"), idioma).arg(port, device);
    if (QFileInfo(entry).isSymLink())
        return portTexts().text(QStringLiteral("NotSerialLink"), idioma).arg(port, entry, device);
    return portTexts().text(QStringLiteral("NotSerialEntry"), idioma).arg(port, entry);
}

QString TabGeneral::portInUseText(uint8_t idioma, int commPort, const QString& device)
{
    idioma = idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    return portTexts().text(QStringLiteral("InUse"), idioma).arg(QStringLiteral("COM%1").arg(commPort), device);
}

QString TabGeneral::noPortText(uint8_t idioma)
{
    return portTexts().text(QStringLiteral("NoPort"), idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano);
}

// Called every second while the tab shows, so text and style sheet are set only when they differ,
// which spares the label needless repainting and restyling.
void TabGeneral::showPortState()
{
    link::MSComm& port = f.MSComm1();
    const bool open = port.PortOpen();
    // An open port names the device it holds, whatever its COMn entry leads
    // to now; a closed one the device it would open.
    const bool lost = port.deviceLost();
    const QString text = portStateText(f.app().Idioma, port.CommPort(), open ? port.openDevice() : port.deviceName(),
                                       open, port.Settings(), lost);
    if (lblEstadoPuerto->text() != text) lblEstadoPuerto->setText(text);
    lblEstadoPuerto->setAccessibleName(text);
    // Green needs both an open port and a present device; closed and lost ports are red.
    const QString style = open && !lost ? QStringLiteral("QLabel { color: #1d6b2f; font-weight: bold; }")
                               : QStringLiteral("QLabel { color: #a51d1d; font-weight: bold; }");
    if (lblEstadoPuerto->styleSheet() != style) lblEstadoPuerto->setStyleSheet(style);
    // Comes after the text and the style, since both affect the height needed, and a new text
    // alone need not cause a resize.
    fitPortLabel();
}

void TabGeneral::showEvent(QShowEvent* e)
{
    WorkspaceTab::showEvent(e);
    // The state is written at once because the timer's first tick comes only after a full
    // interval.
    showPortState();
    portWatch_->start();
}

void TabGeneral::hideEvent(QHideEvent* e)
{
    // Polling stops while the tab is hidden; showEvent refreshes the label, so an outdated state
    // is not left on show when the tab returns.
    portWatch_->stop();
    WorkspaceTab::hideEvent(e);
}

}  // namespace vk
