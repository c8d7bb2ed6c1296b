/*
 * Looks texts up by scanning the entries in order, so for a key held twice text() gives the first
 * and mensajes() the last.
 */
#include "Texts.h"

namespace vk {

QString LanguageTable::text(const QString& key, uint8_t idioma) const
{
    for (const auto& e : entries_)
        if (e.key == key) return idioma == 2 ? e.eng : (idioma == 1 ? e.cast : QString());
    return {};
}

bool LanguageTable::contains(const QString& key) const
{
    for (const auto& e : entries_)
        if (e.key == key) return true;
    return false;
}

QStringList LanguageTable::mensajes(uint8_t idioma, int size) const
{
    QStringList out;
    for (int i = 0; i < size; ++i) out << QString();
    if (idioma != 1 && idioma != 2) return out;
    for (const auto& e : entries_) {
        if (!e.key.startsWith(QLatin1String("Mensajes:"))) continue;
        bool ok = false;
        // Skips the nine characters of the prefix: "Mensajes:12" gives 12, and a non-number leaves
        // ok false.
        const int n = e.key.mid(9).toInt(&ok);
        if (ok && n >= 0 && n < size) out[n] = idioma == 2 ? e.eng : e.cast;
    }
    return out;
}

}  // namespace vk
