#pragma once
// Texts of the race screen `frmCarreraVPT`: the design captions, and the
// captions, tool tips and message table that IdiomaCast / IdiomaEng set.
#include "Texts.h"

#include <QString>

namespace vk {

// Entries of the race screen's message table (indexes 0 to 25; 20 to 22 are
// the laps the race file has not taken yet).
constexpr int kRaceScreenMessages = 27;

// The captions and messages in both languages (keys as in Texts.h; the
// toolbar tools are actions named by their identifiers).
const LanguageTable& raceScreenTexts();

// The toolbar tools of the band "Basic" in band order: identifier, design
// caption and design tool tip. Position 16 has no identifier.
struct RaceTool {
    const char* id;
    const char* caption;
    const char* tip;
};
inline constexpr RaceTool kRaceTools[] = {
    {"exit", "Exit", ""},
    {"cambiocarril", "Cambio de carril", ""},
    {"cambioant", "Carril Anterior", "Cambio de carril anterior"},
    {"repecarril", "Repetir Carril", ""},
    {"contcarrera", "Continuar Carrera", "Continuar carrera a partir del estado actual"},
    {"sigmanga", "Siguiente Manga", ""},
    {"antemanga", "Manga Anterior", ""},
    {"repmanga", "Repetir Manga", ""},
    {"finmanga", "Finalizar Manga", ""},
    {"general", "General", "Pantalla General"},
    {"Inter", "Resumida", "Pantalla resumida"},
    {"carreragen", "btnGen", ""},
    {"mas", "Vuelta +", "Suma una vuelta"},
    {"menos", "Vuelta -", "Resta una vuelta"},
    {"ModMan", "Mod. Man.", "Introducir los datos del cambio de carril actual manualmente"},
    {"print", "Imprimir", ""},
    {"", "", ""},
    {"txtcambio", "", ""},
};

}  // namespace vk
