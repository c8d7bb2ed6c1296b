/*
 * Supplies the messages about entrants with code 0 and finds those entrants in a race file. The
 * texts sit in one table, looked up by key and language, and the public functions fill in the
 * placeholders. For the question at the start of a race, the names come from the query function
 * and are passed on to the question function with the same teams flag.
 */
#include "EntrantCodes.h"

#include "Database.h"
#include "Texts.h"

namespace vk {

namespace {

// Folds each language value into the two that the table has: 2 stays 2, and 0, 1 or 7 become 1.
uint8_t codeLanguage(uint8_t idioma) { return idioma == 2 ? uint8_t(2) : uint8_t(1); }

// The table is built on the first call and shared afterwards. Each entry holds the key, then the
// Castilian text, then the English one. A text's placeholders must match the number and order of
// the arguments its function passes.
const LanguageTable& codeTexts()
{
    // %1 the box and %2 the largest code; or %1 the heat, %2 the order and %3
    // the largest code; or %1 the entrants.
    static const LanguageTable table{
        {QStringLiteral("CodigoCero"),
         QStringLiteral("El campo %1 no puede ser 0: en las mangas el código 0 es un lugar vacío y sus vueltas no se "
                        "contarían.\r\nEntre un código de 1 a %2."),
         QStringLiteral("The field %1 can't be 0: in the heats code 0 is an empty seat, and its laps would not "
                        "count.\r\nEnter a code from 1 to %2.")},
        {QStringLiteral("DorsalCero"),
         QStringLiteral("La manga %1, orden %2, tiene el dorsal 0: en las mangas el dorsal 0 es un lugar vacío y sus "
                        "vueltas no se contarían.\r\nEntre un dorsal de 1 a %3 y vuelva a guardar las mangas."),
         QStringLiteral("Heat %1, order %2, has number 0: in the heats number 0 is an empty seat, and its laps would "
                        "not count.\r\nEnter a number from 1 to %3 and save the heats again.")},
        {QStringLiteral("Pregunta:Pilotos"),
         QStringLiteral("Pilotos de la carrera con el código 0: %1.\r\nEn las mangas el código 0 es un lugar vacío: "
                        "sus vueltas no se mostrarán ni se grabarán. Deles otro código antes de empezar.\r\n"
                        "¿Quiere empezar igualmente?"),
         QStringLiteral("Drivers of the race with code 0: %1.\r\nIn the heats code 0 is an empty seat: their laps "
                        "will be neither shown nor stored. Give them another code before starting.\r\n"
                        "Do you want to start all the same?")},
        {QStringLiteral("Pregunta:Equipos"),
         QStringLiteral("Equipos de la carrera con el código 0: %1.\r\nEn las mangas el código 0 es un lugar vacío: "
                        "sus vueltas no se mostrarán ni se grabarán. Deles otro código antes de empezar.\r\n"
                        "¿Quiere empezar igualmente?"),
         QStringLiteral("Teams of the race with code 0: %1.\r\nIn the heats code 0 is an empty seat: their laps "
                        "will be neither shown nor stored. Give them another code before starting.\r\n"
                        "Do you want to start all the same?")},
    };
    return table;
}

}  // namespace

QString zeroCodeText(uint8_t idioma, const QString& field)
{
    // Both strings go into a single arg() call, which replaces all markers in one pass. A field
    // name that itself contains "%2" is therefore not filled in again.
    return codeTexts().text(QStringLiteral("CodigoCero"), codeLanguage(idioma)).arg(field, QString::number(kMaxEntrantCode));
}

QString zeroDorsalText(uint8_t idioma, const QString& heat, const QString& order)
{
    return codeTexts().text(QStringLiteral("DorsalCero"), codeLanguage(idioma)).arg(heat, order, QString::number(kMaxEntrantCode));
}

Result<QStringList> zeroCodeEntrants(Database& race, bool teams)
{
    // Sorting by rowid gives the names a repeatable order, so the same file produces the same
    // question.
    auto q = race.query(teams ? QStringLiteral("SELECT Nom, Cognoms FROM EquipsCursa WHERE Codi = 0 ORDER BY rowid")
                              : QStringLiteral("SELECT Nom, Cognoms FROM PilotsCursa WHERE Codi = 0 ORDER BY rowid"));
    if (!q.ok()) return q.error();
    QStringList names;
    // The outer trim removes the joining space when one part is missing: an empty first name and
    // "Roca" give "Roca". An entrant with no name at all still adds an empty string, so the list
    // size remains the number of entrants found.
    while (q->next())
        names << (q->value(0).toString().trimmed() + QLatin1Char(' ') + q->value(1).toString().trimmed()).trimmed();
    return names;
}

QString zeroCodeQuestion(uint8_t idioma, bool teams, const QStringList& names)
{
    // The names are joined into the single marker of the text. An empty list would still give a
    // question, so the caller has to test the list first.
    return codeTexts()
        .text(teams ? QStringLiteral("Pregunta:Equipos") : QStringLiteral("Pregunta:Pilotos"), codeLanguage(idioma))
        .arg(names.join(QStringLiteral(", ")));
}

}  // namespace vk
