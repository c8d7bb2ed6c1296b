#include "SheetExport.h"

#include "Arvendo.h"
#include "Texts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <xlsxwriter.h>

namespace vk {

namespace {

// libxlsxwriter is loaded on first use with its own zip library bound
// before anything else: the spreadsheet reader's zip library exports the
// same names, and without this the writer would call into the reader's.
struct XlsxApi {
    decltype(&workbook_new) workbookNew = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&workbook_close) close = nullptr;
    QString error;
};

const XlsxApi& xlsx()
{
    static const XlsxApi api = [] {
        XlsxApi a;
        void* lib = nullptr;
        for (const char* name : {"libxlsxwriter.so.4", "libxlsxwriter.so"}) {
            lib = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
            if (lib) break;
        }
        if (!lib) {
            a.error = QString::fromLocal8Bit(dlerror());
            return a;
        }
        a.workbookNew = reinterpret_cast<decltype(a.workbookNew)>(dlsym(lib, "workbook_new"));
        a.addWorksheet = reinterpret_cast<decltype(a.addWorksheet)>(dlsym(lib, "workbook_add_worksheet"));
        a.setColumn = reinterpret_cast<decltype(a.setColumn)>(dlsym(lib, "worksheet_set_column"));
        a.writeString = reinterpret_cast<decltype(a.writeString)>(dlsym(lib, "worksheet_write_string"));
        a.writeNumber = reinterpret_cast<decltype(a.writeNumber)>(dlsym(lib, "worksheet_write_number"));
        a.close = reinterpret_cast<decltype(a.close)>(dlsym(lib, "workbook_close"));
        if (!a.workbookNew || !a.addWorksheet || !a.setColumn || !a.writeString || !a.writeNumber || !a.close)
            a.error = QStringLiteral("libxlsxwriter");
        return a;
    }();
    return api;
}

}  // namespace

void SheetExport::setFormula(int row, int column, const QString& typed)
{
    if (typed.isEmpty()) {
        cells_.remove({row, column});
        return;
    }
    if (typed.startsWith(QLatin1Char('\''))) {
        const QString text = typed.mid(1);
        if (text.isEmpty())
            cells_.remove({row, column});
        else
            cells_.insert({row, column}, text);
        return;
    }
    // A number as typed: digits with an optional sign, point and exponent
    // (never "nan" or "inf", which a spreadsheet keeps as text).
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = typed.trimmed();
    bool ok = false;
    const double d = number.match(trimmed).hasMatch() ? trimmed.toDouble(&ok) : 0.0;
    if (ok && std::isfinite(d))
        cells_.insert({row, column}, d);
    else
        cells_.insert({row, column}, typed);
}

void SheetExport::setValue(int row, int column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        cells_.remove({row, column});
    else
        cells_.insert({row, column}, value);
}

void SheetExport::autoFit(int firstColumn, int lastColumn)
{
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        const int c = it.key().second;
        if (c < firstColumn || c > lastColumn) continue;
        const QVariant& v = it.value();
        const QString shown = v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble(), 'g', 15);
        widths_[c] = std::max(widths_.value(c, 0.0), shown.size() * 1.1 + 1.0);
    }
}

Status SheetExport::save(const QString& path) const
{
    const QString aside = path + QStringLiteral(".part");
    QFile::remove(aside);
    const XlsxApi& x = xlsx();
    if (!x.error.isEmpty())
        return Status::fail(err::FileNotFound, QStringLiteral("No se encuentra la biblioteca de hojas de cálculo: ") + x.error);
    const QByteArray asideName = QFile::encodeName(aside);
    lxw_workbook* wb = x.workbookNew(asideName.constData());
    if (!wb) return Status::fail(err::PathNotFound, QStringLiteral("Cannot create '%1'.").arg(QDir::toNativeSeparators(path)));
    lxw_worksheet* ws = x.addWorksheet(wb, nullptr);
    bool failed = ws == nullptr;
    for (auto it = widths_.cbegin(); !failed && it != widths_.cend(); ++it)
        failed = x.setColumn(ws, static_cast<lxw_col_t>(it.key() - 1), static_cast<lxw_col_t>(it.key() - 1),
                                      it.value(), nullptr) != LXW_NO_ERROR;
    for (auto it = cells_.cbegin(); !failed && it != cells_.cend(); ++it) {
        const auto r = static_cast<lxw_row_t>(it.key().first - 1);
        const auto c = static_cast<lxw_col_t>(it.key().second - 1);
        const QVariant& v = it.value();
        lxw_error e;
        if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            e = x.writeString(ws, r, c, utf8.constData(), nullptr);
        } else {
            e = x.writeNumber(ws, r, c, v.toDouble(), nullptr);
        }
        failed = e != LXW_NO_ERROR;
    }
    const lxw_error closed = x.close(wb);
    if (failed || closed != LXW_NO_ERROR) {
        QFile::remove(aside);
        return Status::fail(err::PathFileAccess, QStringLiteral("Cannot write '%1'.").arg(QDir::toNativeSeparators(path)));
    }
    QFile::remove(path);
    if (!QFile::rename(aside, path)) {
        QFile::remove(aside);
        return Status::fail(err::PathFileAccess, QStringLiteral("Cannot write '%1'.").arg(QDir::toNativeSeparators(path)));
    }
    return {};
}

QString SheetExport::freePath(const QString& dir, const QString& base)
{
    QDir().mkpath(dir);
    QString name = base;
    for (QChar& ch : name)
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char(' ') || ch == QLatin1Char('-') || ch == QLatin1Char(',')))
            ch = QLatin1Char('_');
    name = name.trimmed();
    if (name.isEmpty()) name = QStringLiteral("export");
    QString path = QDir(dir).filePath(name + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("%1 (%2).xlsx").arg(name).arg(n));
    return path;
}

ExportOpener defaultExportOpener()
{
    return [](const QString& path, const ExportOpened& done) {
        // The desktop's opener is asked directly, so that its failure (no
        // program for the file) is known; without one, the toolkit's own.
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (xdgOpen.isEmpty()) {
            done(QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
            return;
        }
        // Only its end tells: on a slow or loaded machine the opener takes
        // seconds to find that no program opens the file. The window goes on
        // meanwhile; the opener is let go at its end (a desktop that runs the
        // program itself in the opener keeps it until the program closes).
        auto* opener = new QProcess;
        opener->setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(opener, &QProcess::finished, opener, [opener, done](int code, QProcess::ExitStatus status) {
            opener->deleteLater();
            done(status == QProcess::NormalExit && code == 0);
        });
        QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, done](QProcess::ProcessError e) {
            // Any other error ends in finished().
            if (e != QProcess::FailedToStart) return;
            opener->deleteLater();
            done(false);
        });
        opener->start(xdgOpen, {path});
    };
}

QString exportNotOpenedText(uint8_t idioma, const QString& path)
{
    static const LanguageTable t{
        {"NotOpened", "No hay ningún programa que abra la hoja de cálculo exportada. Se ha guardado en:\n%1",
         "No program opens the exported workbook. It has been saved as:\n%1"},
    };
    return t.text(QStringLiteral("NotOpened"), idioma == 2 ? 2 : 1).arg(QDir::toNativeSeparators(path));
}

void openSavedExport(Arvendo& app, const ExportOpener& open, const QString& path)
{
    // The answer may come after the window that exported has gone: the box
    // needs only the dialogs, and none is shown once they are gone.
    const std::weak_ptr<Dialogs> dialogs = app.dialogsPtr();
    const uint8_t idioma = app.Idioma;
    auto notOpened = [dialogs, idioma, path](bool opened) {
        if (opened) return;
        if (const std::shared_ptr<Dialogs> d = dialogs.lock())
            d->msgBox(exportNotOpenedText(idioma, path), mb::Information);
    };
    if (open)
        open(path, notOpened);
    else
        notOpened(false);
}

}  // namespace vk
