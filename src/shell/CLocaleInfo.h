#pragma once
// Settings of the user's locale: language and country names, separators and
// date formats.
#include <QLocale>
#include <QString>
#include <cstdint>

namespace vk {

class CLocaleInfo {
public:
    // Locale items, by their classic numbers.
    enum Item : int32_t {
        LOCALE_SLANGUAGE = 2,
        LOCALE_SNATIVELANGNAME = 4,
        LOCALE_SCOUNTRY = 6,
        LOCALE_SNATIVECTRYNAME = 8,
        LOCALE_SDECIMAL = 14,
        LOCALE_STHOUSAND = 15,
        LOCALE_SDATE = 29,
        LOCALE_SSHORTDATE = 31,
        LOCALE_SLONGDATE = 32,
        LOCALE_IDATE = 33,
        LOCALE_ILDATE = 34,
    };

    CLocaleInfo() { GetLCID(); }
    explicit CLocaleInfo(const QLocale& locale) : locale_(locale) { lcid_ = lcidOf(locale_); }

    QString NativeLanguage() const { return LocaleInfo(LOCALE_SNATIVELANGNAME); }
    QString Language() const { return LocaleInfo(LOCALE_SLANGUAGE); }
    QString Thousands() const { return LocaleInfo(LOCALE_STHOUSAND); }
    QString sDecimal() const { return LocaleInfo(LOCALE_SDECIMAL); }
    int32_t GetLCID();
    QString LocaleInfo(int32_t nLocaleInfo) const;
    QString ShortDateFormat() const { return LocaleInfo(LOCALE_SSHORTDATE); }
    QString DateSeparator() const { return LocaleInfo(LOCALE_SDATE); }
    QString LongDateFormat() const { return LocaleInfo(LOCALE_SLONGDATE); }
    QString NativeCountryName() const { return LocaleInfo(LOCALE_SNATIVECTRYNAME); }
    QString CountryName() const { return LocaleInfo(LOCALE_SCOUNTRY); }
    QString LongDateFormatOrder() const { return orderFromText(LocaleInfo(LOCALE_ILDATE)); }
    QString DateFormatOrder() const { return orderFromText(LocaleInfo(LOCALE_IDATE)); }

    // The text up to the first NUL, without surrounding blanks.
    static QString StripNull(const QString& raw);
    // "0" -> "MDY", "1" -> "DMY", any other number -> "YMD"; a text that is
    // not a number gives an empty result.
    static QString orderFromText(const QString& text);
    static int32_t lcidOf(const QLocale& locale);

private:
    QLocale locale_ = QLocale::system();
    int32_t lcid_ = 0;
};

}  // namespace vk
