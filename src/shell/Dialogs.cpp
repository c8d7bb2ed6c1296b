#include "Dialogs.h"

#include "AskingWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

namespace vk {

namespace {

// The property that marks a notice: it goes by itself, so nothing is
// opened over it.
constexpr char kNotice[] = "velkorNotice";

// The window the last box gave back. The window manager hands it the focus
// a moment later: a box asked meanwhile (a question right after another)
// finds no active window, and is still that window's.
QPointer<QWidget>& givenBack()
{
    static QPointer<QWidget> w;
    return w;
}

}  // namespace

void giveBackTo(QWidget* owner)
{
    if (!owner || !owner->isVisible()) return;
    givenBack() = owner;
    owner->raise();
    owner->activateWindow();
}

namespace {

// The window of an `AskingFor` that stands.
QPointer<QWidget>& askingFor()
{
    static QPointer<QWidget> w;
    return w;
}

}  // namespace

AskingFor::AskingFor(QWidget* window) : previous_(askingFor()) { askingFor() = window; }
AskingFor::~AskingFor() { askingFor() = previous_; }

QWidget* askingWindow(QWidget* fallback)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return fallback;
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    if (QWidget* asker = askingFor(); asker && asker->isVisible()) {
        // A dialog open over the asker (its child, a window of its own)
        // keeps its boxes.
        bool over = false;
        for (QWidget* p = w; p && !over; p = p->parentWidget()) over = p == asker;
        if (!over) w = asker;
    }
    if (!w) w = givenBack();
    while (w && w->property(kNotice).toBool()) w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (w && w->isVisible()) return w;
    return fallback;
}

int QtDialogs::msgBox(const MessageBoxRequest& r)
{
    // The box lives on the heap: the window it belongs to may go while it
    // is open, and takes the box with it.
    const QPointer<QWidget> owner = askingWindow(parent_);
    const QPointer<QMessageBox> held = new QMessageBox(owner);
    QMessageBox& box = *held;
    box.setWindowTitle(r.shownTitle());
    QString text = r.text;
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));  // the reporter's LF CR line breaks
    box.setText(text);
    switch (r.icon()) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (r.buttons()) {
    case mb::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case mb::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case mb::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case mb::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    if (r.secondIsDefault()) {
        switch (r.buttons()) {
        case mb::OKCancel:
        case mb::RetryCancel: box.setDefaultButton(QMessageBox::Cancel); break;
        case mb::YesNo:
        case mb::YesNoCancel: box.setDefaultButton(QMessageBox::No); break;
        default: break;
        }
    }
    // The window that asks comes in front, with its box over it.
    if (owner && QApplication::activeWindow() != owner->window()) {
        owner->window()->raise();
        owner->window()->activateWindow();
    }
    const int answer = box.exec();
    // A box gone with its window was not answered: the safe answer.
    if (!held) return ScriptedDialogs::refusal(r);
    delete held.data();
    giveBackTo(owner);
    switch (answer) {
    case QMessageBox::Yes: return mb::Yes;
    case QMessageBox::No: return mb::No;
    case QMessageBox::Cancel: return mb::Cancel;
    case QMessageBox::Retry: return mb::Retry;
    default: return mb::OK;
    }
}

int ScriptedDialogs::msgBox(const MessageBoxRequest& r)
{
    shown_.append(r);
    // What happens while the box is open (a timer tick, a click elsewhere).
    if (whileOpen_) {
        const auto f = std::move(whileOpen_);
        whileOpen_ = nullptr;
        f(r);
    }
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    if (default_ != 0) return default_;
    if (unscripted_) {
        unscripted_(r);
        return refusal(r);
    }
    switch (r.buttons()) {
    case mb::YesNo:
    case mb::YesNoCancel: return r.secondIsDefault() ? mb::No : mb::Yes;
    case mb::RetryCancel: return r.secondIsDefault() ? mb::Cancel : mb::Retry;
    case mb::OKCancel: return r.secondIsDefault() ? mb::Cancel : mb::OK;
    default: return mb::OK;
    }
}

QString QtDialogs::openFileName(const FileRequest& r)
{
    const QPointer<QWidget> owner = askingWindow(parent_);
    const QString file = QFileDialog::getOpenFileName(owner, r.title, r.folder, r.filter);
    giveBackTo(owner);
    return file;
}

namespace {

// The file a print to file is offered: the document's name (or the
// dialog's title) in `folder`, with the characters a file name cannot hold
// replaced, and a number after it when that file exists, as the exports
// name their workbooks: an earlier print is not replaced unasked.
QString printFileIn(const QString& folder, const QString& docName, const QString& title)
{
    QString name = (docName.trimmed().isEmpty() ? title : docName).trimmed();
    for (QChar& ch : name)
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char(' ') || ch == QLatin1Char('-') || ch == QLatin1Char(',')))
            ch = QLatin1Char('_');
    if (name.isEmpty()) name = kAppTitle;
    const QDir dir(folder);
    QString file = dir.filePath(name + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(file); ++n) file = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    return file;
}

}  // namespace

bool QtDialogs::choosePrinter(QPrinter& printer, const QString& title)
{
    QString file;
    if (!printFolder_.isEmpty() && printer.outputFileName().isEmpty() && QDir().mkpath(printFolder_)) {
        file = printFileIn(printFolder_, printer.docName(), title);
        // A printer that already prints to a file (no printer installed)
        // takes the name; a real printer stays the one chosen, and only the
        // dialog's file box offers the name.
        if (printer.outputFormat() == QPrinter::PdfFormat) printer.setOutputFileName(file);
    }
    const QPointer<QWidget> owner = askingWindow(parent_);
    const QPointer<QPrintDialog> held = new QPrintDialog(&printer, owner);
    QPrintDialog& dialog = *held;
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    if (!file.isEmpty() && printer.outputFormat() != QPrinter::PdfFormat)
        QTimer::singleShot(0, held.data(), [held, file] {
            if (auto* box = held->findChild<QLineEdit*>(QStringLiteral("filename"))) box->setText(file);
        });
    // A dialog gone with its window is a cancelled choice.
    const bool chosen = dialog.exec() == QDialog::Accepted && held;
    delete held.data();
    giveBackTo(owner);
    return chosen;
}

void QtDialogs::notice(const QString& text, const QString& title)
{
    auto* box = new QMessageBox(QMessageBox::Information, title.isEmpty() ? kAppTitle : title, text, QMessageBox::Ok,
                                askingWindow(parent_));
    box->setProperty(kNotice, true);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

QString ScriptedDialogs::openFileName(const FileRequest& r)
{
    fileRequests_.append(r);
    if (!files_.empty()) {
        const QString path = files_.front();
        files_.pop_front();
        return path;
    }
    if (unscripted_) unscripted_(MessageBoxRequest{QStringLiteral("[file] ") + r.title, mb::OKCancel, r.title});
    return {};
}

bool ScriptedDialogs::choosePrinter(QPrinter& printer, const QString& title)
{
    printRequests_.append(title);
    if (!printers_.empty()) {
        const auto choose = std::move(printers_.front());
        printers_.pop_front();
        return choose && choose(printer);
    }
    if (unscripted_) unscripted_(MessageBoxRequest{QStringLiteral("[printer] ") + title, mb::OKCancel, title});
    return false;
}

void ScriptedDialogs::notice(const QString& text, const QString&) { notices_.append(text); }

int ScriptedDialogs::refusal(const MessageBoxRequest& r)
{
    switch (r.buttons()) {
    case mb::YesNo: return mb::No;
    case mb::YesNoCancel:
    case mb::RetryCancel:
    case mb::OKCancel: return mb::Cancel;
    default: return mb::OK;
    }
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& r : shown_) out << r.text;
    return out;
}

}  // namespace vk
