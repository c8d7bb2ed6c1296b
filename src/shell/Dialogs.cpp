#include "Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace vk {

int QtDialogs::msgBox(const MessageBoxRequest& r)
{
    QMessageBox box(parent_);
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
    switch (box.exec()) {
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
    return QFileDialog::getOpenFileName(parent_, r.title, r.folder, r.filter);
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
    QPrintDialog dialog(&printer, parent_);
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    if (!file.isEmpty() && printer.outputFormat() != QPrinter::PdfFormat)
        QTimer::singleShot(0, &dialog, [&dialog, file] {
            if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) box->setText(file);
        });
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::notice(const QString& text, const QString& title)
{
    auto* box = new QMessageBox(QMessageBox::Information, title.isEmpty() ? kAppTitle : title, text, QMessageBox::Ok,
                                parent_);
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
