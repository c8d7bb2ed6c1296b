// .xlsx: a zip package (QuaZip) of XML parts (QXmlStreamReader). The parts
// read are the package relationships, the workbook with its relationships,
// the shared strings and the one worksheet the workbook opens on.
#include "WorkbookReaders.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>
#include <memory>

namespace vk::sheets {

namespace {

// Parts larger than this (uncompressed) are refused rather than inflated.
constexpr qint64 kMaxPartSize = qint64(256) * 1024 * 1024;

struct Relationship {
    QString id;
    QString type;
    QString target;  // resolved part name inside the package, no leading '/'
};

struct SheetEntry {
    QString name;
    QString relId;
};

QString parentDir(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// Resolves a relationship target against the folder of its source part.
QString resolveTarget(const QString& baseDir, const QString& rawTarget)
{
    const QString target = QUrl::fromPercentEncoding(rawTarget.toUtf8());
    QStringList parts;
    if (!target.startsWith(u'/') && !baseDir.isEmpty()) parts = baseDir.split(u'/', Qt::SkipEmptyParts);
    for (const QString& seg : target.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == u".") continue;
        if (seg == u"..") {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts.append(seg);
    }
    return parts.join(u'/');
}

// Attribute by local name, whatever its namespace prefix.
QString attr(const QXmlStreamReader& xml, QStringView localName)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName) return a.value().toString();
    return {};
}

// The relationship id of a <sheet>: the "id" attribute of the relationships
// namespace (transitional or strict).
QString relIdAttr(const QXmlStreamReader& xml)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == u"id" && a.namespaceUri().contains(u"relationships")) return a.value().toString();
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.qualifiedName() == u"r:id") return a.value().toString();
    return {};
}

// Characters that XML cannot carry are stored as _xHHHH_ in cell strings.
QString decodeEscapes(const QString& s)
{
    if (!s.contains(u"_x")) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

// Reads the text of a string item (<si> or <is>): plain <t>, or the <t> of
// each rich text run; phonetic runs (<rPh>) are not part of the text. The
// reader stands on the item's start element and ends on its end element.
QString readStringItem(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"t") text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"rPh") xml.skipCurrentElement();
            else ++depth;
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    return decodeEscapes(text);
}

class Package {
public:
    explicit Package(const QString& path) : zip_(path), path_(path) {}

    Status open()
    {
        if (!zip_.open(QuaZip::mdUnzip))
            return badWorkbook(path_, QStringLiteral("not a zip package (error %1)").arg(zip_.getZipError()));
        return {};
    }

    bool has(const QString& part) { return zip_.setCurrentFile(part, QuaZip::csInsensitive); }

    // Opens a part for streaming; null with `error` set when it is missing
    // or unreadable.
    std::unique_ptr<QuaZipFile> part(const QString& name, Status& error)
    {
        if (!zip_.setCurrentFile(name, QuaZip::csInsensitive)) {
            error = badWorkbook(path_, QStringLiteral("part %1 is missing").arg(name));
            return nullptr;
        }
        QuaZipFileInfo64 info;
        if (zip_.getCurrentFileInfo(&info) && qint64(info.uncompressedSize) > kMaxPartSize) {
            error = badWorkbook(path_, QStringLiteral("part %1 is too large").arg(name));
            return nullptr;
        }
        auto f = std::make_unique<QuaZipFile>(&zip_);
        if (!f->open(QIODevice::ReadOnly)) {
            error = badWorkbook(path_, QStringLiteral("part %1 cannot be read").arg(name));
            return nullptr;
        }
        return f;
    }

    Status xmlError(const QString& part, const QXmlStreamReader& xml) const
    {
        return badWorkbook(path_, QStringLiteral("part %1: %2 (line %3)")
                                      .arg(part, xml.errorString())
                                      .arg(xml.lineNumber()));
    }

    const QString& path() const { return path_; }

private:
    QuaZip zip_;
    QString path_;
};

Status readRelationships(Package& pkg, const QString& relsPart, const QString& baseDir, QList<Relationship>& out)
{
    if (!pkg.has(relsPart)) return {};  // a part without relationships
    Status st;
    auto f = pkg.part(relsPart, st);
    if (!f) return st;
    QXmlStreamReader xml(f.get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship") continue;
        if (attr(xml, u"TargetMode").compare(u"External", Qt::CaseInsensitive) == 0) continue;
        out.append({attr(xml, u"Id"), attr(xml, u"Type"), resolveTarget(baseDir, attr(xml, u"Target"))});
    }
    if (xml.hasError()) return pkg.xmlError(relsPart, xml);
    return {};
}

const Relationship* findByType(const QList<Relationship>& rels, QStringView typeSuffix)
{
    for (const Relationship& r : rels)
        if (r.type.endsWith(typeSuffix)) return &r;
    return nullptr;
}

Status readSharedStrings(Package& pkg, const QString& part, QStringList& out)
{
    Status st;
    auto f = pkg.part(part, st);
    if (!f) return st;
    QXmlStreamReader xml(f.get());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") out.append(readStringItem(xml));
    }
    if (xml.hasError()) return pkg.xmlError(part, xml);
    return {};
}

// True when the worksheet says it is the selected tab (<sheetView
// tabSelected="1">). Reads only up to the cell data.
bool sheetIsSelected(Package& pkg, const QString& part)
{
    Status st;
    auto f = pkg.part(part, st);
    if (!f) return false;
    QXmlStreamReader xml(f.get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"sheetData") return false;
        if (xml.name() == u"sheetView") {
            const QString v = attr(xml, u"tabSelected");
            return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
        }
    }
    return false;
}

// Formula text as the spreadsheet shows it: with its "=" and without the
// storage prefixes of newer functions.
QString shownFormula(const QString& stored)
{
    QString f = stored;
    f.remove(QStringLiteral("_xlfn."));
    f.remove(QStringLiteral("_xlws."));
    return QStringLiteral("=") + f;
}

Status readSheet(Package& pkg, const QString& part, const QStringList& sst, Workbook::Builder& out)
{
    Status st;
    auto f = pkg.part(part, st);
    if (!f) return st;
    QXmlStreamReader xml(f.get());
    int curRow = 0;
    int curCol = 0;
    bool inData = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"sheetData") return {};
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"sheetData") {
            inData = true;
            continue;
        }
        if (!inData) continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = attr(xml, u"r").toInt(&ok);
            curRow = ok && r > 0 ? r : curRow + 1;
            curCol = 0;
            continue;
        }
        if (xml.name() != u"c") continue;

        int row = 0;
        int col = 0;
        const QString ref = attr(xml, u"r");
        if (ref.isEmpty()) {
            row = curRow > 0 ? curRow : 1;
            col = curCol + 1;
        } else if (!Workbook::parseReference(ref, row, col)) {
            return badWorkbook(pkg.path(),
                               QStringLiteral("part %1: the cell reference \"%2\" names no cell").arg(part, ref));
        }
        curRow = row;
        curCol = col;
        const QString type = attr(xml, u"t");
        QString v;
        QString formulaText;
        QString inlineText;
        bool hasInline = false;
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == u"v") {
                    v = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (xml.name() == u"f") {
                    formulaText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (xml.name() == u"is") {
                    inlineText = readStringItem(xml);
                    hasInline = true;
                } else {
                    ++depth;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            }
        }

        // A value the cell cannot be resolved to makes the workbook
        // unreadable: read as empty or as its raw text it would end or
        // change the list without a word. A cell without a value is empty.
        const auto unresolved = [&](const QString& why) {
            return badWorkbook(pkg.path(), QStringLiteral("part %1, cell %2: %3")
                                               .arg(part, Workbook::columnName(col) + QString::number(row), why));
        };
        const QString raw = v.trimmed();
        QString value;
        if (type == u"s") {
            if (!v.isEmpty()) {
                bool ok = false;
                const qint64 idx = raw.toLongLong(&ok);
                if (!ok || idx < 0 || idx >= sst.size())
                    return unresolved(QStringLiteral("shared string %1 does not exist (the workbook has %2)")
                                          .arg(raw)
                                          .arg(sst.size()));
                value = sst[idx];
            }
        } else if (type == u"inlineStr" || hasInline) {
            value = inlineText;
        } else if (type == u"str") {
            value = decodeEscapes(v);
        } else if (type == u"b") {
            if (raw == u"1") value = QStringLiteral("TRUE");
            else if (raw == u"0") value = QStringLiteral("FALSE");
            else if (!v.isEmpty()) return unresolved(QStringLiteral("\"%1\" is not a boolean").arg(raw));
        } else if (type == u"e" || type == u"d") {
            value = v;
        } else if (type.isEmpty() || type == u"n") {
            if (!v.isEmpty()) {
                bool ok = false;
                const double d = raw.toDouble(&ok);
                if (!ok) return unresolved(QStringLiteral("\"%1\" is not a number").arg(raw));
                value = Workbook::formatNumber(d);
            }
        } else {
            return unresolved(QStringLiteral("unknown cell type \"%1\"").arg(type));
        }
        // A shared formula's followers carry no text of their own: they show
        // their value.
        out.setCell(row, col, value, formulaText.isEmpty() ? QString() : shownFormula(formulaText));
    }
    if (xml.hasError()) return pkg.xmlError(part, xml);
    return {};
}

}  // namespace

Status readXlsx(const QString& path, Workbook::Builder& out)
{
    Package pkg(path);
    if (Status st = pkg.open(); !st.ok()) return st;

    // The main part: named by the package relationships, normally xl/workbook.xml.
    QList<Relationship> rootRels;
    if (Status st = readRelationships(pkg, QStringLiteral("_rels/.rels"), {}, rootRels); !st.ok()) return st;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (const Relationship* r = findByType(rootRels, u"/officeDocument")) workbookPart = r->target;
    if (!pkg.has(workbookPart)) return badWorkbook(path, QStringLiteral("no workbook part"));

    // Sheets in tab order and the tab the workbook opens on.
    QList<SheetEntry> sheets;
    int activeTab = -1;
    {
        Status st;
        auto f = pkg.part(workbookPart, st);
        if (!f) return st;
        QXmlStreamReader xml(f.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"sheet") {
                sheets.append({attr(xml, u"name"), relIdAttr(xml)});
            } else if (xml.name() == u"workbookView" && activeTab < 0) {
                bool ok = false;
                const int t = attr(xml, u"activeTab").toInt(&ok);
                activeTab = ok ? t : -2;  // -2: a view without the attribute
            }
        }
        if (xml.hasError()) return pkg.xmlError(workbookPart, xml);
    }
    if (sheets.isEmpty()) return badWorkbook(path, QStringLiteral("the workbook has no sheets"));

    QList<Relationship> wbRels;
    const QString wbDir = parentDir(workbookPart);
    const QString wbRelsPart =
        (wbDir.isEmpty() ? QString() : wbDir + u'/') + QStringLiteral("_rels/") +
        workbookPart.mid(workbookPart.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
    if (Status st = readRelationships(pkg, wbRelsPart, wbDir, wbRels); !st.ok()) return st;
    auto partOf = [&](const SheetEntry& s) -> QString {
        for (const Relationship& r : wbRels)
            if (r.id == s.relId) return r.target;
        return {};
    };

    int index = 0;
    if (activeTab >= 0 && activeTab < sheets.size()) {
        index = activeTab;
    } else {
        // No usable activeTab: the sheet that marks itself as selected.
        for (int i = 0; i < sheets.size(); ++i) {
            const QString p = partOf(sheets[i]);
            if (!p.isEmpty() && sheetIsSelected(pkg, p)) {
                index = i;
                break;
            }
        }
    }
    const QString sheetPart = partOf(sheets[index]);
    if (sheetPart.isEmpty()) return badWorkbook(path, QStringLiteral("sheet %1 has no part").arg(sheets[index].name));
    out.setSheet(sheets[index].name, index, int(sheets.size()));

    QStringList sst;
    if (const Relationship* r = findByType(wbRels, u"/sharedStrings")) {
        if (Status st = readSharedStrings(pkg, r->target, sst); !st.ok()) return st;
    }
    return readSheet(pkg, sheetPart, sst, out);
}

}  // namespace vk::sheets
