#pragma once
// Qt's own texts (the buttons of message boxes, the file dialog's labels) in
// the program's running language: Castilian loads Qt's Spanish catalogue,
// English needs none (Qt's texts are English).
#include <QString>
#include <cstdint>
#include <memory>

class QTranslator;

namespace vk {

class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs the catalogue of `idioma` (1 Castilian, 2 English) in place of
    // the one installed before. False when the Castilian catalogue is not on
    // the machine; the program then shows Qt's English texts.
    bool apply(uint8_t idioma);
    // The folder where Qt's catalogues are looked up.
    static QString folder();
    // The file of the catalogue in use; empty when none is.
    QString loadedFile() const { return loaded_; }

private:
    std::unique_ptr<QTranslator> translator_;
    QString loaded_;
};

}  // namespace vk
