#pragma once
// Small .xlsx packages written part by part, for workbooks that no
// spreadsheet program would save: damaged shared strings, missing parts,
// cells that cannot be read.
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vk::test {

using XlsxPart = QPair<QString, QByteArray>;

// Writes the parts into a zip package at `path`; false when it cannot.
inline bool writeZip(const QString& path, const QList<XlsxPart>& parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (const XlsxPart& p : parts) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(p.first))) return false;
        if (f.write(p.second) != p.second.size()) return false;
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// A workbook of one sheet whose <sheetData> holds `rows` (the <row>
// elements as written). `strings`: the shared strings items (<si>), one
// plain text each; `withStringsPart` false leaves the shared strings out of
// the package, `stringsRelation` false leaves the workbook's relationship
// to them out.
struct XlsxBook {
    QString rows;
    QStringList strings;
    bool withStringsPart = true;
    bool stringsRelation = true;

    QList<XlsxPart> parts() const
    {
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
        const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        const QByteArray relsOpen =
            head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        auto relation = [&](const char* id, const char* type, const char* target) {
            return QByteArray("<Relationship Id=\"") + id + "\" Type=\"" + rel + type + "\" Target=\"" + target +
                   "\"/>";
        };
        QList<XlsxPart> out;
        out << XlsxPart{"_rels/.rels",
                        relsOpen + relation("rId1", "/officeDocument", "xl/workbook.xml") + "</Relationships>"};
        out << XlsxPart{"xl/workbook.xml", head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                               "\"><sheets><sheet name=\"Pilotos\" sheetId=\"1\" r:id=\"rIdS1\"/>"
                                               "</sheets></workbook>"};
        QByteArray rels = relsOpen + relation("rIdS1", "/worksheet", "worksheets/sheet1.xml");
        if (stringsRelation) rels += relation("rIdSS", "/sharedStrings", "sharedStrings.xml");
        rels += "</Relationships>";
        out << XlsxPart{"xl/_rels/workbook.xml.rels", rels};
        if (withStringsPart) {
            QByteArray sst = head + "<sst xmlns=\"" + main + "\" count=\"" + QByteArray::number(strings.size()) +
                             "\" uniqueCount=\"" + QByteArray::number(strings.size()) + "\">";
            for (const QString& s : strings) sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
            sst += "</sst>";
            out << XlsxPart{"xl/sharedStrings.xml", sst};
        }
        out << XlsxPart{"xl/worksheets/sheet1.xml", head + "<worksheet xmlns=\"" + main + "\"><sheetData>" +
                                                        rows.toUtf8() + "</sheetData></worksheet>"};
        return out;
    }

    bool write(const QString& path) const { return writeZip(path, parts()); }

    // A <row> of inline strings from column A on; empty texts leave their
    // cell out.
    static QString inlineRow(int row, const QStringList& cells)
    {
        QString out = QStringLiteral("<row r=\"%1\">").arg(row);
        for (int c = 0; c < cells.size(); ++c) {
            if (cells[c].isEmpty()) continue;
            out += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                       .arg(QChar(u'A' + c))
                       .arg(row)
                       .arg(cells[c].toHtmlEscaped());
        }
        return out + QStringLiteral("</row>");
    }
};

}  // namespace vk::test
