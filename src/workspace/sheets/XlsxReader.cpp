// .xlsx: a zip package (QuaZip) of XML parts (QXmlStreamReader). The parts
// read are the package relationships, the workbook with its relationships,
// the shared strings and the one worksheet the workbook opens on.
#include "WorkbookReaders.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>
#include <memory>

namespace vk::sheets {

namespace {

// Sheets looked at for the one selected when the workbook does not say.
constexpr int kMaxSheetsLooked = 256;

QString megabytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

// A part as it is inflated, cut off at the limit: a part that goes on past
// it (whatever its header says) is refused, never inflated to its end.
class BoundedPart : public QIODevice {
public:
    BoundedPart(std::unique_ptr<QuaZipFile> file, qint64 limit) : file_(std::move(file)), limit_(limit)
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~BoundedPart() override { file_->close(); }
    bool isSequential() const override { return true; }
    bool exceeded() const { return exceeded_; }
    bool failed() const { return failed_; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (exceeded_ || failed_) return -1;
        if (read_ >= limit_) {
            char more = 0;
            const qint64 n = file_->read(&more, 1);
            if (n > 0) exceeded_ = true;
            if (n < 0) failed_ = true;
            return n == 0 ? 0 : -1;
        }
        const qint64 n = file_->read(data, std::min(max, limit_ - read_));
        if (n < 0) {
            failed_ = true;
            return -1;
        }
        read_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<QuaZipFile> file_;
    qint64 limit_;
    qint64 read_ = 0;
    bool exceeded_ = false;
    bool failed_ = false;
};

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
    Package(const QString& path, Workbook::Builder& out) : zip_(path), path_(path), out_(out) {}

    Status open()
    {
        if (!zip_.open(QuaZip::mdUnzip)) return fail(QStringLiteral("Libro:ZipDanado"));
        return {};
    }

    bool has(const QString& part) { return zip_.setCurrentFile(part, QuaZip::csInsensitive); }

    // Opens a part for streaming; null with `error` set when it is missing,
    // unreadable or larger than a workbook part is let be.
    std::unique_ptr<BoundedPart> part(const QString& name, Status& error)
    {
        if (!zip_.setCurrentFile(name, QuaZip::csInsensitive)) {
            error = fail(QStringLiteral("Libro:FaltaParte"), {name});
            return nullptr;
        }
        QuaZipFileInfo64 info;
        if (zip_.getCurrentFileInfo(&info) && qint64(info.uncompressedSize) > Workbook::kMaxPartBytes) {
            error = tooLarge(name);
            return nullptr;
        }
        auto f = std::make_unique<QuaZipFile>(&zip_);
        if (!f->open(QIODevice::ReadOnly)) {
            error = fail(QStringLiteral("Libro:ParteDanada"), {name});
            return nullptr;
        }
        return std::make_unique<BoundedPart>(std::move(f), Workbook::kMaxPartBytes);
    }

    // Why the reading of a part stopped: past the limit, damaged, or not XML.
    Status xmlError(const QString& part, const QXmlStreamReader& xml, const BoundedPart& dev)
    {
        if (dev.exceeded()) return tooLarge(part);
        if (dev.failed()) return fail(QStringLiteral("Libro:ParteDanada"), {part});
        return fail(QStringLiteral("Libro:XmlDanado"), {part, QString::number(xml.lineNumber())});
    }

    Status fail(const QString& key, const QStringList& args = {}) { return out_.fail(path_, key, args); }
    Status tooLarge(const QString& part)
    {
        return fail(QStringLiteral("Libro:ParteGrande"), {part, megabytes(Workbook::kMaxPartBytes)});
    }

    const QString& path() const { return path_; }

private:
    QuaZip zip_;
    QString path_;
    Workbook::Builder& out_;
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
    if (xml.hasError()) return pkg.xmlError(relsPart, xml, *f);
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
    if (xml.hasError()) return pkg.xmlError(part, xml, *f);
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
            return pkg.fail(QStringLiteral("Libro:Referencia"), {ref});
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
        const QString cell = Workbook::columnName(col) + QString::number(row);
        const auto unresolved = [&](const char* key, const QString& raw) {
            return pkg.fail(QString::fromLatin1(key), {cell, raw});
        };
        const QString raw = v.trimmed();
        QString value;
        if (type == u"s") {
            if (!v.isEmpty()) {
                bool ok = false;
                const qint64 idx = raw.toLongLong(&ok);
                if (!ok || idx < 0 || idx >= sst.size())
                    return pkg.fail(QStringLiteral("Libro:CeldaTexto"), {cell, raw, QString::number(sst.size())});
                value = sst[idx];
            }
        } else if (type == u"inlineStr" || hasInline) {
            value = inlineText;
        } else if (type == u"str") {
            value = decodeEscapes(v);
        } else if (type == u"b") {
            if (raw == u"1") value = QStringLiteral("TRUE");
            else if (raw == u"0") value = QStringLiteral("FALSE");
            else if (!v.isEmpty()) return unresolved("Libro:CeldaLogico", raw);
        } else if (type == u"e" || type == u"d") {
            value = v;
        } else if (type.isEmpty() || type == u"n") {
            if (!v.isEmpty()) {
                bool ok = false;
                const double d = raw.toDouble(&ok);
                if (!ok) return unresolved("Libro:CeldaNumero", raw);
                value = Workbook::formatNumber(d);
            }
        } else {
            return unresolved("Libro:CeldaTipo", type);
        }
        // A shared formula's followers carry no text of their own: they show
        // their value.
        out.setCell(row, col, value, formulaText.isEmpty() ? QString() : shownFormula(formulaText));
    }
    if (xml.hasError()) return pkg.xmlError(part, xml, *f);
    return {};
}

}  // namespace

Status readXlsx(const QString& path, Workbook::Builder& out)
{
    Package pkg(path, out);
    if (Status st = pkg.open(); !st.ok()) return st;

    // The main part: named by the package relationships, normally xl/workbook.xml.
    QList<Relationship> rootRels;
    if (Status st = readRelationships(pkg, QStringLiteral("_rels/.rels"), {}, rootRels); !st.ok()) return st;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (const Relationship* r = findByType(rootRels, u"/officeDocument")) workbookPart = r->target;
    if (!pkg.has(workbookPart)) return pkg.fail(QStringLiteral("Libro:FaltaParte"), {workbookPart});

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
        if (xml.hasError()) return pkg.xmlError(workbookPart, xml, *f);
    }
    if (sheets.isEmpty()) return pkg.fail(QStringLiteral("Libro:SinHojas"));

    QList<Relationship> wbRels;
    const QString wbDir = parentDir(workbookPart);
    const QString wbRelsPart =
        (wbDir.isEmpty() ? QString() : wbDir + u'/') + QStringLiteral("_rels/") +
        workbookPart.mid(workbookPart.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
    if (Status st = readRelationships(pkg, wbRelsPart, wbDir, wbRels); !st.ok()) return st;
    QHash<QString, QString> targets;
    for (const Relationship& r : wbRels) targets.insert(r.id, r.target);
    auto partOf = [&](const SheetEntry& s) -> QString { return targets.value(s.relId); };

    int index = 0;
    if (activeTab >= 0 && activeTab < sheets.size()) {
        index = activeTab;
    } else {
        // No usable activeTab: the sheet that marks itself as selected,
        // among as many as a workbook has tabs to show.
        for (int i = 0; i < sheets.size() && i < kMaxSheetsLooked; ++i) {
            const QString p = partOf(sheets[i]);
            if (!p.isEmpty() && sheetIsSelected(pkg, p)) {
                index = i;
                break;
            }
        }
    }
    const QString sheetPart = partOf(sheets[index]);
    if (sheetPart.isEmpty()) return pkg.fail(QStringLiteral("Libro:HojaSinParte"), {sheets[index].name});
    out.setSheet(sheets[index].name, index, int(sheets.size()));

    QStringList sst;
    if (const Relationship* r = findByType(wbRels, u"/sharedStrings")) {
        if (Status st = readSharedStrings(pkg, r->target, sst); !st.ok()) return st;
    }
    return readSheet(pkg, sheetPart, sst, out);
}

}  // namespace vk::sheets
