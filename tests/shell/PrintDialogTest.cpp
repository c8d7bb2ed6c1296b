// The program's print dialog: where it offers a print to file.
#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace print_dialog_test {

using namespace vk;

namespace {

QPrintDialog* openPrintDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

}  // namespace

// A print to file is offered in the working folder's export/, where the
// workbooks go (made when missing), named after the document, beside an
// earlier print of the same name rather than over it; without a folder of
// its own the toolkit offers the home folder.
TEST(PrintDialog, OffersAPrintToFileInTheExportFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString folder = QDir(work.path()).filePath(QStringLiteral("export"));
    struct Case {
        QString docName;
        QString file;
    };
    const Case cases[] = {
        {QStringLiteral("Clasificación General  Copa"), QStringLiteral("Clasificación General  Copa.pdf")},
        {QStringLiteral("Resultados 1/2: Copa"), QStringLiteral("Resultados 1_2_ Copa.pdf")},
        {QString(), QStringLiteral("Imprimir.pdf")},  // no document name: the dialog's title
        {QStringLiteral("Imprimir"), QStringLiteral("Imprimir (2).pdf")},  // printed before
    };
    for (const Case& c : cases) {
        QtDialogs dialogs;
        dialogs.setPrintFolder(folder);
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(c.docName);
        QString offered;
        int polls = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QPrintDialog* d = openPrintDialog();
            // A bound on a hang: the dialog is closed if it never shows.
            if (!d && ++polls < 600) return;
            if (!d) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* any = qobject_cast<QDialog*>(w)) any->reject();
                return;
            }
            poll.stop();
            if (auto* box = d->findChild<QLineEdit*>(QStringLiteral("filename"))) offered = box->text();
            if (const QByteArray shots = qgetenv("VELKOR_SHOTS"); !shots.isEmpty() && c.docName.startsWith(QLatin1Char('C')))
                d->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/print-dialog.png"));
            d->accept();
        });
        poll.start(50);
        EXPECT_TRUE(dialogs.choosePrinter(printer, QStringLiteral("Imprimir"))) << c.docName.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        const QString expected = QDir(folder).filePath(c.file);
        EXPECT_EQ(offered.toStdString(), expected.toStdString());
        // With no printer installed the print goes to that file.
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            EXPECT_EQ(printer.outputFileName().toStdString(), expected.toStdString());
        }
        QFile printed(expected);
        EXPECT_TRUE(printed.open(QIODevice::WriteOnly));  // as the print makes it
    }
}

}  // namespace print_dialog_test
