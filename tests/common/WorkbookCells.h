#pragma once
// What a second reader (openpyxl) sees in a written workbook: the kind of
// every non-empty cell of its active sheet, by reference ("B4" -> "n" for a
// number, "s" for text). Empty when the workbook cannot be read.
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>

namespace vk::test {

inline QMap<QString, QString> workbookCellKinds(const QString& path)
{
    static const char* script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is not None: print(c.coordinate, c.data_type)\n";
    // Debian's interpreter, where its openpyxl is installed.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    QProcess py;
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    QMap<QString, QString> kinds;
    if (!py.waitForFinished(30000) || py.exitCode() != 0) return kinds;
    for (const QByteArray& line : py.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2) kinds.insert(QString::fromLatin1(parts[0]), QString::fromLatin1(parts[1]));
    }
    return kinds;
}

}  // namespace vk::test
