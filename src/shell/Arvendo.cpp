#include "Arvendo.h"

#include "LanguageFile.h"

#include <QDir>
#include <QFileInfo>

namespace vk {

Arvendo::Arvendo(std::shared_ptr<Dialogs> dialogs, std::shared_ptr<Clock> clock)
    : dialogs_(std::move(dialogs)), clock_(std::move(clock))
{
}

QString Arvendo::path(const QString& relative) const
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return QDir(DirInicial).filePath(rel);
}

void Arvendo::Main(const QString& currentDirectory)
{
    DirInicial = currentDirectory;
    const QString file = path(LanguageFile::kFileName);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile()) {
        LanguageFile::write(file, Castellano);  // a failure leaves Castilian running
        Idioma = Castellano;
        qtTexts.apply(Idioma);
        return;
    }
    const auto lang = LanguageFile::read(file);
    Idioma = lang.value_or(0);
    // A damaged file would leave every message box empty and every error
    // unseen: run in Castilian and repair the file.
    if (Idioma != Castellano && Idioma != English) {
        Idioma = Castellano;
        LanguageFile::write(file, Castellano);
    }
    qtTexts.apply(Idioma);
}

bool Arvendo::selectLanguageIndex(int index)
{
    if (index == 0)
        Idioma = English;
    else if (index == 1)
        Idioma = Castellano;
    else
        return false;
    qtTexts.apply(Idioma);
    return true;
}

Status Arvendo::writeLanguageFile() const
{
    return LanguageFile::write(path(LanguageFile::kFileName), Idioma);
}

bool Arvendo::Espera(const int32_t& ms)
{
    TicksEspera[0] = static_cast<int32_t>(clock_->tickCount());
    TicksEspera[1] = TicksEspera[0];
    // Differences in 32-bit wrap-around arithmetic, so a pause that crosses
    // the counter's wrap ends on time.
    while (static_cast<int32_t>(static_cast<uint32_t>(TicksEspera[1]) - static_cast<uint32_t>(TicksEspera[0])) < ms)
        TicksEspera[1] = static_cast<int32_t>(clock_->tickCount());
    return true;
}

int Arvendo::ask(const QString& text, int flags, const QString& title)
{
    Respuesta = static_cast<int16_t>(dialogs_->msgBox(text, flags, title));
    return Respuesta;
}

}  // namespace vk
