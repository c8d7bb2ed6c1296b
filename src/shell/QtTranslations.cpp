/*
 * Swaps the one Qt catalogue that this object owns and has installed in the application. apply
 * first removes the old one, so a failed load leaves none installed and loadedFile empty.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vk {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    if (translator_ && QCoreApplication::instance()) QCoreApplication::removeTranslator(translator_.get());
}

QString QtTranslations::folder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool QtTranslations::apply(uint8_t idioma)
{
    if (translator_) {
        if (QCoreApplication::instance()) QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
        loaded_.clear();
    }
    if (idioma != 1) return true;
    auto t = std::make_unique<QTranslator>();
    // Tries qtbase_es_ES first, then shorter names such as qtbase_es.
    if (!t->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"), folder()))
        return false;
    if (QCoreApplication::instance()) QCoreApplication::installTranslator(t.get());
    loaded_ = t->filePath();
    // installTranslator does not take ownership, so the catalogue must be kept here.
    translator_ = std::move(t);
    return true;
}

}  // namespace vk
