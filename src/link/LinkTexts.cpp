/*
 * Supplies the operator's texts about the lap-counter link in Spanish and English and picks the
 * one that fits a phase, a screen or a port. Numbered messages go through linkMessage, which turns
 * the number into a key and looks it up in the shared table of linkTexts. The two start texts, the
 * reconnection question and the text for a port in use stand outside that table. The tables are
 * built at first use and only read afterwards.
 */
#include "LinkTexts.h"

namespace vk::link {

const LanguageTable& linkTexts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each row is the key, the Spanish text and the English text. phaseStatusText computes
    // entry numbers, so renumbering a row changes which status appears.
    static const LanguageTable table{
        {QStringLiteral("Mensajes:25"),
         QStringLiteral("El cuenta vueltas no es el correcto.\r\nVaya a parámetros generales y cambie el modelo de "
                        "cuentavueltas."),
         QStringLiteral("The lap counter is wrong.\r\nGo to the configuration and change de lap counter model.")},
        {QStringLiteral("Mensajes:26"), QStringLiteral("CARRERA"), QStringLiteral("RACE")},
        {QStringLiteral("Mensajes:27"), QStringLiteral("CRONOMETRADA"), QStringLiteral("CHRONO")},
        {QStringLiteral("Mensajes:28"), QStringLiteral("ENTRENAMIENTOS"), QStringLiteral("TRAININGS")},
        {QStringLiteral("Mensajes:29"), QStringLiteral("Final de carrera"), QStringLiteral("End of race")},
        {QStringLiteral("Mensajes:30"), QStringLiteral("Final de cronometada"), QStringLiteral("End of chrono")},
        {QStringLiteral("Mensajes:31"), QStringLiteral("Fin entrenamientos"), QStringLiteral("End of trainings")},
        {QStringLiteral("Mensajes:32"), QStringLiteral("PAUSA"), QStringLiteral("PAUSE")},
        {QStringLiteral("Mensajes:33"), QStringLiteral("Fin pausa"), QStringLiteral("End of pause")},
        {QStringLiteral("Mensajes:34"), QStringLiteral("Carrera abortada"), QStringLiteral("Race aborted")},
        {QStringLiteral("Mensajes:35"), QStringLiteral("Manga cronometrada abortada"),
         QStringLiteral("Chrono race aborted")},
        {QStringLiteral("Mensajes:36"), QStringLiteral("Entrenamientos abortados"), QStringLiteral("Trainings aborted")},
    };
    return table;
}

QString linkMessage(int entry, uint8_t idioma)
{
    // Entry 25 gives the key "Mensajes:25"; the table has rows for 25 to 36.
    return linkTexts().text(QStringLiteral("Mensajes:%1").arg(entry), idioma);
}

QString modelMismatchText(uint8_t idioma) { return linkMessage(25, idioma); }

QString phaseStatusText(Phase phase, ScreenKind screen, uint8_t idioma)
{
    // Must come before k is chosen: None would otherwise fall into the last case and get the
    // training texts.
    if (screen == ScreenKind::None) return {};
    // k is the screen's place within a group of three entries in the order race, chrono, training.
    // At the end of a run the chrono screen has k = 1 and shows entry 29 + 1 = 30.
    const int k = screen == ScreenKind::Race ? 0 : screen == ScreenKind::Crono ? 1 : 2;
    switch (phase) {
    case Phase::Fase1: return QStringLiteral("Start en 2");
    case Phase::Fase2: return QStringLiteral("Start en 1");
    case Phase::Fase3: return linkMessage(26 + k, idioma);
    case Phase::FaseFinCarrera: return linkMessage(29 + k, idioma);
    // The two pause texts are shared by the three screens, so k is not added here.
    case Phase::FaseInicioPausa: return linkMessage(32, idioma);
    case Phase::FaseFinPausa: return linkMessage(33, idioma);
    case Phase::FaseAbortada: return linkMessage(34 + k, idioma);
    case Phase::FaseLider:
    case Phase::FaseReservada: break;
    }
    return {};
}

QString reconnectQuestion()
{
    return QStringLiteral("Se ha perdido la comunicación con el puerto de connexión.\r\nQuiere probar a reconectar el "
                          "puerto?");
}

QString portInUseTitle(uint8_t idioma)
{
    // Any language but 2 gets the Spanish title, the same rule portInUseQuestion applies to its
    // text.
    return idioma == 2 ? QStringLiteral("Attention") : kReconnectTitle;
}

QString portInUseQuestion(uint8_t idioma, int commPort, const QString& device)
{
    // %1 the port ("COM1"), %2 its device.
    static const LanguageTable table{
        {QStringLiteral("EnUso"),
         QStringLiteral("El puerto %1 (%2) está en uso por otro programa y no se puede abrir: no llegarán vueltas. "
                        "Cierre el programa que lo usa (otro Velkor 2002, o un programa de comunicaciones) y conteste "
                        "Sí para abrirlo de nuevo. Con No queda cerrado hasta que lo abra guardando los parámetros "
                        "generales, o con \"Opciones\", \"Resetear puerto\" en la pantalla de carrera.\r\n"
                        "Quiere probar a reconectar el puerto?"),
         QStringLiteral("Port %1 (%2) is in use by another program and cannot be opened: no laps will arrive. Close "
                        "the program that uses it (another Velkor 2002, or a terminal program) and answer Yes to open "
                        "it again. With No it stays closed until you open it by saving the general parameters, or with "
                        "\"Options\", \"Resetear puerto\" on the race screen.\r\n"
                        "Do you want to try to reconnect the port?")},
    };
    // Languages other than 2 are turned into 1, so the lookup uses just those two values. Both
    // arguments are filled in by one call, so a "%1" inside a device path is not taken for a place
    // marker.
    return table.text(QStringLiteral("EnUso"), idioma == 2 ? uint8_t(2) : uint8_t(1))
        .arg(QStringLiteral("COM%1").arg(commPort), device);
}

}  // namespace vk::link
