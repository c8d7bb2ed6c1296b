#pragma once
// The start-up module: the working folder, the language, the shared answer
// and error variables, and the run state that the run screens share. One
// instance, created in main and handed to every window; tests build their own.
#include "Clock.h"
#include "Dialogs.h"
#include "ErrorInfo.h"
#include "QtTranslations.h"
#include "WindowRegistry.h"
#include "Zelq.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

namespace vk {

// What the windows share beside the run: the redraw flag, the
// lap counter's model as the link identified it, and the interface
// screens' settings and clock. The run's own
// facts (its heat, segment, seats, lanes, clock) live in the session's
// ActiveRun, made at its start and gone at its end.
struct RunState {
    bool ClasificacionCambiada = false;
    bool ModeloIdentificado = false;
    bool ModoDepuracion = false;    // diagnostics window open
    // Settings of the interface screens shown before their file is read.
    QString TiempoCarrera = QStringLiteral("0.03.0");
    QString VueltasCarrera = QStringLiteral("00.030");
    QString TiempoMinimo = QStringLiteral("01.00");
    QString VueltasF1 = QStringLiteral("00.050");
    // The interface screens' race clock: seconds spent paused and the start
    // of the current pause.
    int32_t SegundosPausa = 0;
    QDateTime HoraPausa;
};

class Arvendo {
public:
    enum : uint8_t { Castellano = 1, English = 2 };

    Arvendo(std::shared_ptr<Dialogs> dialogs, std::shared_ptr<Clock> clock);

    // Start-up: fixes DirInicial and reads (or creates) the language file.
    void Main(const QString& currentDirectory);

    // A path below the working folder; backslashes in `relative` become
    // the platform separator.
    QString path(const QString& relative) const;

    // Language switch from the workspace's list: 0 English, 1 Espanol.
    // Returns false when nothing changed (any other index). Qt's own texts
    // follow the language.
    bool selectLanguageIndex(int index);
    // Writes the running language to the language file.
    Status writeLanguageFile() const;

    // Busy pause of `ms` milliseconds on the tick counter; processes no events.
    bool Espera(const int32_t& ms);

    Dialogs& dialogs() const { return *dialogs_; }
    Clock& clock() const { return *clock_; }
    std::shared_ptr<Dialogs> dialogsPtr() const { return dialogs_; }
    // The windows that are open (MDI children included).
    WindowRegistry& windows() { return windows_; }

    // Message box that stores its answer in Respuesta.
    int ask(const QString& text, int flags, const QString& title = {});

    QString DirInicial;
    uint8_t Idioma = 0;
    int16_t Respuesta = 0;
    int16_t GravedadError = 0;
    // The files a run's steps told could not be written (read-only, or
    // their disk full or failing), each told once until it takes writes again (TrataErrorOnce, fileWritable).
    QStringList readOnlyTold;
    bool SplashActivo = false;
    std::array<int32_t, 2> TicksEspera{0, 0};
    RunState run;
    TypeAhead busqueda;  // type-ahead state shared by every grid
    // Qt's texts in the running language, set by Main and by the switch.
    QtTranslations qtTexts;

private:
    std::shared_ptr<Dialogs> dialogs_;
    std::shared_ptr<Clock> clock_;
    WindowRegistry windows_;
};

}  // namespace vk
