/*
 * Answers numbered locale queries from the QLocale held in the object. LocaleInfo turns an item
 * number into text, and dateOrderCode reduces a date pattern to a digit that orderFromText can
 * spell out. The held locale changes only when GetLCID reads the system one again.
 */
#include "CLocaleInfo.h"

namespace vk {

// Replaces the held locale as well as the number: an object built from a given QLocale describes
// the system's after this call.
int32_t CLocaleInfo::GetLCID()
{
    locale_ = QLocale::system();
    lcid_ = lcidOf(locale_);
    return lcid_;
}

int32_t CLocaleInfo::lcidOf(const QLocale& l)
{
    struct Known { QLocale::Language lang; QLocale::Territory terr; int32_t id; };
    static const Known known[] = {
        {QLocale::Spanish, QLocale::Spain, 0x0C0A},   {QLocale::Catalan, QLocale::Spain, 0x0403},
        {QLocale::English, QLocale::UnitedStates, 0x0409}, {QLocale::English, QLocale::UnitedKingdom, 0x0809},
        {QLocale::French, QLocale::France, 0x040C},   {QLocale::German, QLocale::Germany, 0x0407},
        {QLocale::Italian, QLocale::Italy, 0x0410},   {QLocale::Portuguese, QLocale::Portugal, 0x0816},
        {QLocale::Basque, QLocale::Spain, 0x042D},    {QLocale::Galician, QLocale::Spain, 0x0456},
    };
    // Language and territory must both match: Spanish in Mexico is not found and gets 0x0409, the
    // number of English in the United States.
    for (const auto& k : known)
        if (k.lang == l.language() && k.terr == l.territory()) return k.id;
    return 0x0409;
}

// Compares the places of the first d, M and y. "dd/MM/yy" has them at 0, 3 and 6 and gives "1",
// "M/d/yy" gives "0", and "yyyy-MM-dd" fails both tests and gives "2", as does a pattern without a
// day or a month.
static QString dateOrderCode(const QString& format)
{
    const int d = format.indexOf(QLatin1Char('d'));
    const int m = format.indexOf(QLatin1Char('M'));
    const int y = format.indexOf(QLatin1Char('y'));
    if (m >= 0 && d >= 0 && m < d && (y < 0 || d < y)) return QStringLiteral("0");
    if (d >= 0 && m >= 0 && d < m && (y < 0 || m < y)) return QStringLiteral("1");
    return QStringLiteral("2");
}

QString CLocaleInfo::LocaleInfo(int32_t item) const
{
    QString raw;
    switch (item) {
    case LOCALE_SLANGUAGE: raw = QLocale::languageToString(locale_.language()); break;
    case LOCALE_SNATIVELANGNAME: raw = locale_.nativeLanguageName(); break;
    case LOCALE_SCOUNTRY: raw = QLocale::territoryToString(locale_.territory()); break;
    case LOCALE_SNATIVECTRYNAME: raw = locale_.nativeTerritoryName(); break;
    case LOCALE_SDECIMAL: raw = locale_.decimalPoint(); break;
    case LOCALE_STHOUSAND: raw = locale_.groupSeparator(); break;
    case LOCALE_SDATE: {
        // The separator is the pattern's first character that is not a letter, "/" in "dd/MM/yy";
        // a pattern of letters alone leaves the text empty.
        const QString f = locale_.dateFormat(QLocale::ShortFormat);
        for (QChar c : f)
            if (!c.isLetter()) { raw = c; break; }
        break;
    }
    case LOCALE_SSHORTDATE: raw = locale_.dateFormat(QLocale::ShortFormat); break;
    case LOCALE_SLONGDATE: raw = locale_.dateFormat(QLocale::LongFormat); break;
    case LOCALE_IDATE: raw = dateOrderCode(locale_.dateFormat(QLocale::ShortFormat)); break;
    case LOCALE_ILDATE: raw = dateOrderCode(locale_.dateFormat(QLocale::LongFormat)); break;
    default: break;
    }
    return StripNull(raw.left(256));
}

QString CLocaleInfo::StripNull(const QString& raw)
{
    const int nul = raw.indexOf(QChar(0));
    return (nul < 0 ? raw : raw.left(nul)).trimmed();
}

QString CLocaleInfo::orderFromText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) return {};
    return v == 0 ? QStringLiteral("MDY") : v == 1 ? QStringLiteral("DMY") : QStringLiteral("YMD");
}

}  // namespace vk
