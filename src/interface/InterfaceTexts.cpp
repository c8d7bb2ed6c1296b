/*
 * Holds the screens' fixed wording as lookup tables, each entry a key followed by its Spanish and
 * its English text. Each table is built on the first call and shared by reference from then on.
 */
#include "InterfaceTexts.h"

namespace vk::iface {

const LanguageTable& interfaceTexts()
{
    static const LanguageTable t{
        {QStringLiteral("Mensajes:0"), QStringLiteral("Se cerrarán todas las pantallas de carrera, quiere continuar?"),
         QStringLiteral("They will close all the race screens, Do you want continue?")},
    };
    return t;
}

const LanguageTable& inter32Texts()
{
    // Being static, the table outlives the call, so the returned reference stays valid.
    static const LanguageTable t{
        {QStringLiteral("Command1"), QStringLiteral("Cambio Piloto"), QStringLiteral("Change Pilot")},
        {QStringLiteral("Mensajes:1"), QStringLiteral("Entre el carril en el que sumar una vuelta."),
         QStringLiteral("Enter lane to add lap.")},
        {QStringLiteral("Mensajes:2"), QStringLiteral("Entre el carril en el que restar una vuelta."),
         QStringLiteral("Enter lane to remove lap.")},
    };
    return t;
}

}  // namespace vk::iface
