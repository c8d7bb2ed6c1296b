/*
 * Builds the diagnostics window in code and connects its buttons to handlers that show the link's
 * receive buffer and the session's tables as text. The byte handlers take their range from the two
 * edit boxes, fetch through byteAt() and leave the formatting to the diag functions; output
 * reaches the text boxes through append(). Two commands act on the link itself: Command7_Click()
 * refills the buffer from a capture file, and Command8_Click() closes and reopens the port. The
 * window raises ModoDepuracion while it is open and can be found through gOpen.
 */
#include "frmDebug.h"

#include "OpenWindows.h"
#include "Arvendo.h"
#include "LapCounterLink.h"
#include "RaceSession.h"
#include "Zelq.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace vk::link {

namespace {
// A QPointer turns null by itself when the window is destroyed, so instance() cannot return a
// dangling pointer.
QPointer<frmDebug> gOpen;

// Places in twips, at 15 twips a pixel.
QRect twips(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }
}  // namespace

// The widgets are children of the window and are deleted with it. The application, link and
// session are held by reference and must outlive it.
frmDebug::frmDebug(Arvendo& app, LapCounterLink& link, RaceSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), link_(link), session_(session)
{
    setObjectName(QStringLiteral("frmDebug"));
    registerWindow(app_.windows(), this);
    setWindowTitle(QStringLiteral("Debug"));
    // Closing also deletes the window, so it has to be created with new, and a plain pointer to it
    // must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Gives 718 by 591 pixels. The 30 pixels taken off match the 450 twips taken off the two lower
    // text boxes, whose bottoms come out at 583 and 585.
    setFixedSize(10770 / 15, 9315 / 15 - 30);

    auto button = [this](const char* name, const QString& caption, QRect r) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(r);
        return b;
    };
    Command1 = button("Command1", QStringLiteral("Nº de bytes"), twips(45, 60, 1455, 375));
    Command2 = button("Command2", QStringLiteral("Listar Bytes"), twips(1560, 60, 1455, 375));
    Command3 = button("Command3", QStringLiteral("Interpreta Bytes"), twips(6660, 60, 1635, 375));
    Command5 = button("Command5", QStringLiteral("Datos XPos"), twips(6660, 540, 1635, 375));
    Command4 = button("Command4", QStringLiteral("Datos XPosGen"), twips(8340, 60, 1515, 375));
    Command6 = button("Command6", QStringLiteral("Datos XGeneral"), twips(8340, 540, 1515, 375));
    Command7 = button("Command7", QStringLiteral("Ejecutar\ncarrera"), twips(9900, 60, 795, 855));
    Command8 = button("Command8", QStringLiteral("Probar puerto serie"), twips(45, 495, 2985, 420));

    // Each label ends just before its box, whatever the font's width.
    auto label = [this](int i, const QString& caption, int boxLeft, int top) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        // Must come before the move, which needs the width of the caption. For a box at 3780
        // twips, pixel 252, the label ends at pixel 248.
        l->adjustSize();
        l->move(boxLeft / 15 - l->width() - 4, top / 15);
        Label1[static_cast<size_t>(i)] = l;
    };
    label(0, QStringLiteral("Del Byte"), 3780, 180);
    label(1, QStringLiteral("Al Byte"), 5640, 180);
    auto box = [this](const char* name, QRect r) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(r);
        e->setInputMask(QString());
        e->setMaxLength(10);
        return e;
    };
    mskDesde = box("mskDesde", twips(3780, 60, 795, 375));
    mskHasta = box("mskHasta", twips(5640, 60, 795, 375));
    Label1[0]->setBuddy(mskDesde);
    Label1[1]->setBuddy(mskHasta);

    auto text = [this](const char* name, QRect r) {
        auto* t = new QPlainTextEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setGeometry(r);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        t->setAccessibleName(QString::fromLatin1(name));
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        // Asks for another fixed-width font where the named one is not installed.
        f.setStyleHint(QFont::Monospace);
        f.setPointSize(9);
        t->setFont(f);
        return t;
    };
    txtDebug = text("txtDebug", twips(60, 990, 6555, 5385));
    txtI = text("txtI", twips(6720, 960, 3975, 8235 - 450));
    txtVoltaR = text("txtVoltaR", twips(60, 6420, 6555, 2805 - 450));

    connect(Command1, &QPushButton::clicked, this, &frmDebug::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDebug::DebugBytes);
    connect(Command3, &QPushButton::clicked, this, &frmDebug::DebugInterpreta);
    connect(Command4, &QPushButton::clicked, this, &frmDebug::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmDebug::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmDebug::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &frmDebug::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &frmDebug::Command8_Click);

    // The lambda captures this, so a copy of it must not be called once the window is gone.
    chooseCapture = [this](QWidget*, const QString& start) {
        return app_.dialogs().openFileName(
            FileRequest{QStringLiteral("Ejecutar carrera"), start, QStringLiteral("Captura (*.dat);;Todos (*)")});
    };

    CentraForm(this, 0);
    app_.run.ModoDepuracion = true;
    gOpen = this;
}

frmDebug::~frmDebug()
{
    // Repeats the step of closeEvent(), because a window that is deleted without being closed gets
    // no close event.
    app_.run.ModoDepuracion = false;
    // Another window may have taken gOpen by now, and its pointer must stay.
    if (gOpen == this) gOpen = nullptr;
}

frmDebug* frmDebug::instance() { return gOpen.data(); }

void frmDebug::closeEvent(QCloseEvent* e)
{
    app_.run.ModoDepuracion = false;
    QWidget::closeEvent(e);
}

void frmDebug::append(QPlainTextEdit* box, const QString& text)
{
    // Appended at the very end, as one text: the box keeps CR LF breaks as
    // line breaks.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // This cursor is a copy, so the text goes in at the end even if the operator has clicked or
    // selected elsewhere; setTextCursor() then moves the visible one there.
    QTextCursor c = box->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(shown);
    box->setTextCursor(c);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

// The callback keeps a pointer to the link and copies no bytes, so it sees the buffer as it is at
// each call and must not outlive the link.
diag::ByteAt frmDebug::byteAt() const
{
    const LapCounterLink* link = &link_;
    return [link](int64_t i) -> int {
        const auto& buffer = link->BufferCom();
        // The buffer's operator[] does no range check, so the index is tested first.
        // PunteroEscritura() is the index of the last byte and may be read, hence >, while size()
        // is one past the end, hence >=.
        if (i < 0 || i > link->PunteroEscritura() || i >= buffer.size()) return -1;
        return buffer[i];
    };
}

void frmDebug::Command1_Click() { append(txtDebug, diag::byteCountText(link_.PunteroEscritura())); }

void frmDebug::DebugBytes()
{
    const auto range = diag::parseRange(mskDesde->text(), mskHasta->text());
    if (!range) return;
    append(txtDebug, diag::listBytes(byteAt(), *range));
}

void frmDebug::DebugInterpreta()
{
    const auto range = diag::parseRange(mskDesde->text(), mskHasta->text());
    if (!range) return;
    // Frames go to their own box and stay readable beside the raw listing in txtDebug.
    append(txtI, diag::interpretBytes(byteAt(), *range));
}

void frmDebug::Command4_Click()
{
    // The table dumps replace the text of txtDebug, while the byte commands add to it.
    txtDebug->clear();
    append(txtDebug, diag::dumpTable(session_.ArrayGeneral, gen::RaceLapsBase));
}

void frmDebug::Command5_Click()
{
    txtDebug->clear();
    // dumpTable() includes its last column, so a column count is passed less one.
    append(txtDebug, diag::dumpTable(session_.ArrayClas, clas::Columns - 1));
}

void frmDebug::Command6_Click()
{
    txtDebug->clear();
    append(txtDebug, diag::dumpTable(session_.ArrayComa, coma::Columns - 1));
}

void frmDebug::Command7_Click()
{
    // The operator picks the capture to replay (the race's own capture by
    // default). It replaces what the buffer holds, with the reader off, so
    // live bytes never land between replayed ones.
    const QString path = chooseCapture ? chooseCapture(this, link_.captureFilePath()) : QString();
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        append(txtDebug, diag::kCrLf + QStringLiteral("No se puede leer ") + QDir::toNativeSeparators(path));
        return;
    }
    // The file is read before the link is touched, so a cancelled choice or a failed open leaves
    // the buffer as it was.
    const QByteArray bytes = f.readAll();
    f.close();
    // Remembered so that the replay does not switch on a reader that was off.
    const bool readerOn = link_.timerEnabled(LinkTimer::Timer1);
    link_.setTimerEnabled(LinkTimer::Timer1, false);
    link_.reset();
    link_.storeBytes(bytes);
    link_.setTimerEnabled(LinkTimer::Timer1, readerOn);
}

// Tries the port step by step, writing each step to txtDebug before it is taken, and stops at the
// first failure. An open port is closed first and then reopened; a closed one is only opened.
void frmDebug::Command8_Click()
{
    LinkPort* port = link_.port();
    auto fail = [this](const ErrorInfo& e) {
        append(txtDebug, diag::kCrLf + (e.number == err::PortNotFound ? QStringLiteral("Error: Puerto no encontrado")
                                                                      : QStringLiteral("Error: Varios de comunicación")));
    };
    // A link without a port object is reported with the same message as a port that was not found.
    if (!port) {
        fail(ErrorInfo{err::PortNotFound, QString()});
        return;
    }
    if (port->PortOpen()) {
        append(txtDebug, diag::kCrLf + diag::kCrLf + QStringLiteral("Probando a cerrar el puerto"));
        if (Status st = port->setPortOpen(false); !st.ok()) return fail(st.error());
        append(txtDebug, diag::kCrLf + QStringLiteral("Puerto cerrado"));
    }
    append(txtDebug, diag::kCrLf + QStringLiteral("Probando a abrir el puerto"));
    if (Status st = port->setPortOpen(true); !st.ok()) return fail(st.error());
    append(txtDebug, diag::kCrLf + QStringLiteral("Puerto abierto"));
    append(txtDebug, diag::kCrLf + QStringLiteral("CONTINUANDO CON LA RECEPCION DE DATOS"));
    // Reached only after the port has opened; the reader is switched on whatever its state was
    // before.
    link_.setTimerEnabled(LinkTimer::Timer1, true);
}

// The line is added as it stands, so the caller supplies any line breaks.
void frmDebug::appendTrace(const QString& line) { append(txtVoltaR, line); }

}  // namespace vk::link
