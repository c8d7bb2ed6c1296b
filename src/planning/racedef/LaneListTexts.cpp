/*
 * Serves the message-box texts of the lane list from one static table, whose rows hold a key, the
 * Castilian text and the English text. Both lookup functions pass the caller's language code
 * through the same filter before they ask the table. A groupings verdict picks its row by key, so
 * a key changed in the table must change in the function that reads it too.
 */
#include "LaneListTexts.h"

namespace vk {

namespace {

// Any code but 2 becomes 1, so 0 or 7 reads the same column as Castilian.
uint8_t language(uint8_t idioma) { return idioma == 2 ? uint8_t(2) : uint8_t(1); }

}  // namespace

const LanguageTable& laneListTexts()
{
    static const LanguageTable table{
        {QStringLiteral("Titulo:CarrilErroneo"), QStringLiteral("Atención!!"), QStringLiteral("Attention!!")},
        {QStringLiteral("Agrupaciones:Carriles"),
         QStringLiteral("No se pueden crear ese numero de agrupaciones con este nº de carriles"),
         QStringLiteral("That number of groups can't be made with this number of lanes.")},
        {QStringLiteral("Agrupaciones:Adicionales"),
         QStringLiteral("No se pueden crear ese numero de agrupaciones con este nº de carriles y nº de carriles "
                        "adicionales"),
         QStringLiteral("That number of groups can't be made with this number of lanes and of additional lanes.")},
    };
    return table;
}

QString wrongLaneTitle(uint8_t idioma)
{
    return laneListTexts().text(QStringLiteral("Titulo:CarrilErroneo"), language(idioma));
}

QString groupingsRefusal(Groupings::Verdict verdict, uint8_t idioma)
{
    switch (verdict) {
    case Groupings::Verdict::Ok:
        break;
    case Groupings::Verdict::LanesNotMultiple:
        return laneListTexts().text(QStringLiteral("Agrupaciones:Carriles"), language(idioma));
    case Groupings::Verdict::SeatsNotMultiple:
        return laneListTexts().text(QStringLiteral("Agrupaciones:Adicionales"), language(idioma));
    }
    // Only Ok gets here, and its null string lets a caller test isEmpty() instead of the verdict.
    return {};
}

}  // namespace vk
