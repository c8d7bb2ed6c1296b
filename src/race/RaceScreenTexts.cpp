/*
 * Supplies the race screen's wording in Castilian and English as one constant table, built the
 * first time it is asked for and shared by reference from then on. Each row is a triple: a key,
 * the Castilian text and the English text. The keys name controls, toolbar tools, grid columns,
 * tool tips and numbered messages, so the rows tie in with the object names the view gives its
 * widgets and with the identifiers in kRaceTools. That table is the only state, and nothing here
 * changes it once it is built; choosing a language and putting the texts on the widgets is left to
 * the callers.
 */
#include "RaceScreenTexts.h"

namespace vk {

// The ending of a key tells which text of a control the row holds. A bare name such as "Command6"
// stands for the caption, "#tip" for the tool tip, "#name" for the name read by screen readers,
// "#col:0" for the heading of a column counted from 0, and "Mensajes:20" for entry 20 of the
// message table. So "general" and "general#tip" are two texts of one tool, "Imprimir" and
// "Clasificación". A key has to match the tool identifier or the widget's object name letter for
// letter, as "lblPan" and "Label3" do; renaming a control means renaming its rows too.
const LanguageTable& raceScreenTexts()
{
    // The lambda runs once, when control first reaches this line, and its result becomes the
    // table. C++ guards the initialisation of a local static: a second thread that arrives
    // meanwhile waits for it to end, and a run that leaves by an exception is tried again at the
    // next call. Building the table inside a function, not at namespace scope, also means that
    // static objects of other files cannot meet it before it exists. The lambda lets the table be
    // const and still be filled with the help of a local such as crlf.
    static const LanguageTable table = [] {
        // The line break inside the texts, carriage return and line feed together. drawLaneGrid
        // splits a heading at exactly this pair to measure its lines one by one, so a heading
        // broken by a lone line feed would be measured as one long line and widen its column.
        // "Mensajes:3" has two breaks and so three lines, as many as the least height drawLaneGrid
        // gives the heading row. The declaration has to come before the table, whose rows join it
        // in with +; those joined texts are put together at run time, while a plain QStringLiteral
        // is laid out by the compiler.
        const QString crlf = QStringLiteral("\r\n");
        // Both languages of a row must keep the same place marks, or the number vanishes in one of
        // them: %1 is the count of laps in messages 21, 22 and 23 and the heat in 24, while 25 and
        // 26 take the laps as %1 and the other writes as %2. Message 20 ends in a blank because
        // the count follows it, as in "Laps waiting to be stored: 3". The number of a message is
        // in its key, not its position: 24 stands after 26. The highest index is 26 and
        // kRaceScreenMessages is 27, as indexes count from 0; a message 27 needs that constant at
        // 28.
        LanguageTable t{
            {QStringLiteral("frmCarreraVPT"), QStringLiteral("Carrera"), QStringLiteral("Race")},
            {QStringLiteral("PanComa"), QString(), QString()},
            {QStringLiteral("Command14"), QStringLiteral("X"), QStringLiteral("X")},
            {QStringLiteral("TDBComa#col:0"), QStringLiteral("Dorsal"), QStringLiteral("Number")},
            {QStringLiteral("TDBComa#col:1"), QStringLiteral("Piloto"), QStringLiteral("Driver")},
            {QStringLiteral("TDBComa#col:2"), QStringLiteral("Total Vueltas"), QStringLiteral("Total laps")},
            {QStringLiteral("TDBComa#col:3"), QStringLiteral("Carril"), QStringLiteral("Lane")},
            {QStringLiteral("TDBComa#col:4"), QStringLiteral("Coma"), QStringLiteral("Section")},
            {QStringLiteral("Label2(4)"), QStringLiteral("Coma"), QStringLiteral("SECTION")},
            // Names for screen readers of the controls without a caption.
            {QStringLiteral("TDBComa#name"), QStringLiteral("Coma"), QStringLiteral("Section")},
            {QStringLiteral("Command9#name"), QStringLiteral("Aceptar la coma"), QStringLiteral("Accept the section")},
            {QStringLiteral("GEntre#name"), QStringLiteral("Carriles"), QStringLiteral("Lanes")},
            {QStringLiteral("txtcambio#name"), QStringLiteral("Orden de cambio de carril"),
             QStringLiteral("Lane change order")},
            {QStringLiteral("Command7"), QString(), QString()},
            {QStringLiteral("Command6"), QStringLiteral("Terminar manga"), QStringLiteral("Finish Heat")},
            {QStringLiteral("Command5"), QStringLiteral("Manga anterior"), QStringLiteral("Previous Heat")},
            {QStringLiteral("Command4"), QStringLiteral("Repetir carril"), QStringLiteral("Repeat Lane")},
            {QStringLiteral("Command3"), QStringLiteral("Cambio de carril"), QStringLiteral("Lane Change")},
            {QStringLiteral("Command2"), QStringLiteral("Siguiente manga"), QStringLiteral("Next Heat")},
            {QStringLiteral("Command1"), QStringLiteral("Repetir manga"), QStringLiteral("Repeat Heat")},
            // Toolbar captions, positions 0 to 9.
            {QStringLiteral("exit"), QStringLiteral("Opciones"), QStringLiteral("Options")},
            {QStringLiteral("cambiocarril"), QStringLiteral("Cambio de carril"), QStringLiteral("Lane Change")},
            {QStringLiteral("cambioant"), QStringLiteral("Cambio de carril anterior"), QStringLiteral("Lane Previous")},
            {QStringLiteral("repecarril"), QStringLiteral("Repetir Carril"), QStringLiteral("Repeat Lane")},
            {QStringLiteral("contcarrera"), QStringLiteral("Continuar Carrera"), QStringLiteral("Continue Race")},
            {QStringLiteral("sigmanga"), QStringLiteral("Siguiente Manga"), QStringLiteral("Next Heat")},
            {QStringLiteral("antemanga"), QStringLiteral("Manga Anterior"), QStringLiteral("Previous Heat")},
            {QStringLiteral("repmanga"), QStringLiteral("Repetir Manga"), QStringLiteral("Repeat Heat")},
            {QStringLiteral("finmanga"), QStringLiteral("Finalizar Manga"), QStringLiteral("Finish Heat")},
            {QStringLiteral("general"), QStringLiteral("Imprimir"), QStringLiteral("Print")},
            // Tool tips, positions 0 to 8; position 9 ends with its second tip.
            {QStringLiteral("exit#tip"), QStringLiteral("Opciones"), QStringLiteral("Options")},
            {QStringLiteral("cambiocarril#tip"), QStringLiteral("Cambio de carril"), QStringLiteral("Lane Change")},
            {QStringLiteral("cambioant#tip"), QStringLiteral("Cambio de carril anterior"), QStringLiteral("Lane Previous")},
            {QStringLiteral("repecarril#tip"), QStringLiteral("Repetir Carril"), QStringLiteral("Repeat Lane")},
            {QStringLiteral("contcarrera#tip"), QStringLiteral("Continuar la carrera a partir de este punto"),
             QStringLiteral("Continue race starting from this point")},
            {QStringLiteral("sigmanga#tip"), QStringLiteral("Siguiente Manga"), QStringLiteral("Next Heat")},
            {QStringLiteral("antemanga#tip"), QStringLiteral("Manga Anterior"), QStringLiteral("Previous Heat")},
            {QStringLiteral("repmanga#tip"), QStringLiteral("Repetir Manga"), QStringLiteral("Repeat Heat")},
            {QStringLiteral("finmanga#tip"), QStringLiteral("Finalizar Manga"), QStringLiteral("Finish Heat")},
            {QStringLiteral("Mensajes:1"), QStringLiteral("Pos."), QStringLiteral("Pos.")},
            {QStringLiteral("Mensajes:2"), QStringLiteral("Apellidos, Nombre (Dorsal)") + crlf + QStringLiteral("Total de vueltas"),
             QStringLiteral("Surname, Name (Number) ") + crlf + QStringLiteral(" Total race laps")},
            {QStringLiteral("Mensajes:3"),
             QStringLiteral("Nº Vuelta") + crlf + QStringLiteral("V.Rápida") + crlf + QStringLiteral("T.última \""),
             QStringLiteral("Lap Number") + crlf + QStringLiteral("Fast Lap") + crlf + QStringLiteral(" Last lap Time")},
            {QStringLiteral("Mensajes:4"), QStringLiteral("Carril "), QStringLiteral("Lane ")},
            {QStringLiteral("Label1"), QStringLiteral("Tiempo"), QStringLiteral("Time")},
            {QStringLiteral("Mensajes:5"), QStringLiteral("Seguro que quiere eliminar todos los datos de esta manga?"),
             QStringLiteral(" Are you sure you want to erase all data of this heat?")},
            {QStringLiteral("Mensajes:6"), QStringLiteral("Se encuentra en la última manga"), QStringLiteral("You're in the last heat")},
            {QStringLiteral("Mensajes:7"), QStringLiteral("Ya hay tiempos en el próximo carril!!!"),
             QStringLiteral("There are already timings in the next lane!!!")},
            {QStringLiteral("Mensajes:8"), QStringLiteral("Se procederá a repetir el carril. Quiere continuar?"),
             QStringLiteral("The lane will be repeated. Do you want to coninue?")},
            {QStringLiteral("Mensajes:9"), QStringLiteral("Seguro que quiere eliminar los datos del carril?"),
             QStringLiteral("Are you sure you want to erase the lane data?")},
            {QStringLiteral("Mensajes:10"), QStringLiteral("Se encuentra en la primera manga"), QStringLiteral("You're in the first heat")},
            {QStringLiteral("Mensajes:11"), QStringLiteral("La manga no ha empezado todavia."),
             QStringLiteral("The heat have not been started yet.")},
            {QStringLiteral("Mensajes:12"),
             QStringLiteral("Quiere repetir el carril? De lo contrario se pasará al carril siguiente."),
             QStringLiteral("Dou you want to repeat the lane? Otherwise you'll be passed to the next lane..")},
            {QStringLiteral("Mensajes:13"),
             QStringLiteral("Hay datos sin grabar en la COMA.") + crlf + QStringLiteral("Quiere guardar los cambios?"),
             QStringLiteral("There's some not saved data in the SECTION.") + crlf +
                 QStringLiteral("Do you want to save the changes?")},
            {QStringLiteral("lblPan"), QStringLiteral("Esperando principio de carrera"), QStringLiteral("Waiting race start")},
            {QStringLiteral("Mensajes:14"), QStringLiteral("Nº de carril no válido"), QStringLiteral("Number of lane not corract.")},
            {QStringLiteral("Mensajes:15"), QStringLiteral("El Nº de carril no existe."), QStringLiteral("Number of lane don't exist.")},
            {QStringLiteral("Mensajes:16"), QStringLiteral("Total vueltas:"), QStringLiteral("Total laps:")},
            // Tool tips, positions 9 to 13 (captions 10 to 13 keep their design).
            {QStringLiteral("general#tip"), QStringLiteral("Clasificación"), QStringLiteral("Clasification")},
            {QStringLiteral("Inter#tip"), QStringLiteral("General"), QStringLiteral("General")},
            {QStringLiteral("carreragen#tip"), QStringLiteral("Clasificación provisional"),
             QStringLiteral("Clasification provisional")},
            {QStringLiteral("mas#tip"), QStringLiteral("Sumar vuelta"), QStringLiteral("Add lap")},
            {QStringLiteral("menos#tip"), QStringLiteral("Restar vuelta"), QStringLiteral("Remove lap")},
            {QStringLiteral("Label3"), QStringLiteral("CARGANDO DATOS DE LA MANGA"), QStringLiteral("LOADING DATA")},
            {QStringLiteral("Mensajes:18"), QStringLiteral("Entre el carril en el que sumar una vuelta."),
             QStringLiteral("Enter lane to add lap.")},
            {QStringLiteral("Mensajes:19"), QStringLiteral("Entre el carril en el que restar una vuelta."),
             QStringLiteral("Enter lane to remove lap.")},
            // Laps counted that the race file has not taken yet (a full
            // disk): the caption with their count, and the questions before
            // leaving them behind (%1 the count).
            {QStringLiteral("Mensajes:20"), QStringLiteral("Vueltas pendientes de grabar: "),
             QStringLiteral("Laps waiting to be stored: ")},
            {QStringLiteral("Mensajes:21"),
             QStringLiteral("Vueltas contadas que no se han podido grabar en el archivo de la carrera: %1.") + crlf +
                 QStringLiteral("Siguen en memoria mientras el programa esté abierto y se grabarán en cuanto el disco "
                                "las admita. Libere espacio en el disco y vuelva a intentarlo para conservarlas.") +
                 crlf + QStringLiteral("¿Quiere continuar de todos modos?"),
             QStringLiteral("Counted laps that could not be stored in the race file: %1.") + crlf +
                 QStringLiteral("They are kept in memory while the program is open and stored as soon as the disk "
                                "takes them. Free space on the disk and try again to keep them.") +
                 crlf + QStringLiteral("Do you want to go on anyway?")},
            {QStringLiteral("Mensajes:22"),
             QStringLiteral("Vueltas contadas que no se han podido grabar en el archivo de la carrera: %1.") + crlf +
                 QStringLiteral("Si cierra el programa se perderán. Libere espacio en el disco y vuelva a intentarlo "
                                "para conservarlas.") +
                 crlf + QStringLiteral("¿Quiere cerrar de todos modos?"),
             QStringLiteral("Counted laps that could not be stored in the race file: %1.") + crlf +
                 QStringLiteral("They are lost if the program closes. Free space on the disk and try again to keep "
                                "them.") +
                 crlf + QStringLiteral("Do you want to close anyway?")},
            // Laps given up: their race file can no longer be opened, or
            // more wait than memory keeps (%1 the count so far).
            {QStringLiteral("Mensajes:23"),
             QStringLiteral("Se han perdido vueltas contadas que no se habían podido grabar (%1 hasta ahora): el "
                            "archivo de su carrera ya no se puede abrir o hay demasiadas vueltas pendientes."),
             QStringLiteral("Counted laps that could not be stored have been lost (%1 so far): their race file can no "
                            "longer be opened, or too many laps are waiting.")},
            // Other writes of the heat than its laps wait too (its record,
            // its finish, its result): the same questions, counting both
            // (%1 the laps, %2 the other writes).
            {QStringLiteral("Mensajes:25"),
             QStringLiteral("Lo que la carrera hizo no se ha podido grabar en el archivo de la carrera: vueltas "
                            "pendientes: %1; otros datos pendientes (el estado de la manga, su resultado): %2.") +
                 crlf +
                 QStringLiteral("Siguen en memoria mientras el programa esté abierto y se grabarán en cuanto el disco "
                                "los admita. Libere espacio en el disco y vuelva a intentarlo para conservarlos.") +
                 crlf + QStringLiteral("¿Quiere continuar de todos modos?"),
             QStringLiteral("What the race did could not be stored in the race file: laps waiting: %1; other records "
                            "waiting (the heat's state, its result): %2.") +
                 crlf +
                 QStringLiteral("They are kept in memory while the program is open and stored as soon as the disk "
                                "takes them. Free space on the disk and try again to keep them.") +
                 crlf + QStringLiteral("Do you want to go on anyway?")},
            {QStringLiteral("Mensajes:26"),
             QStringLiteral("Lo que la carrera hizo no se ha podido grabar en el archivo de la carrera: vueltas "
                            "pendientes: %1; otros datos pendientes (el estado de la manga, su resultado): %2.") +
                 crlf +
                 QStringLiteral("Si cierra el programa se perderán. Libere espacio en el disco y vuelva a intentarlo "
                                "para conservarlos.") +
                 crlf + QStringLiteral("¿Quiere cerrar de todos modos?"),
             QStringLiteral("What the race did could not be stored in the race file: laps waiting: %1; other records "
                            "waiting (the heat's state, its result): %2.") +
                 crlf +
                 QStringLiteral("They are lost if the program closes. Free space on the disk and try again to keep "
                                "them.") +
                 crlf + QStringLiteral("Do you want to close anyway?")},
            // Leaving a heat whose laps have no result (%1 the heat).
            {QStringLiteral("Mensajes:24"),
             QStringLiteral("La manga %1 tiene vueltas grabadas pero no su resultado: su coma no se ha aceptado, y "
                            "sin ella sus vueltas no cuentan en la clasificación. Puede terminarla ahora con "
                            "\"Finalizar Manga\".") +
                 crlf + QStringLiteral("¿Quiere cambiar de manga de todos modos?"),
             QStringLiteral("Heat %1 has laps stored but not its result: its section was not accepted, and without it "
                            "its laps do not count in the classification. You can finish it now with \"Finish Heat\".") +
                 crlf + QStringLiteral("Do you want to change heats anyway?")},
        };
        // Not every tool of kRaceTools has a full set of rows above. "Inter", "carreragen", "mas"
        // and "menos" have a tip but no caption, and "ModMan" and "print" have neither, so for
        // those this table offers nothing to replace the design text. Returning the local by name
        // lets the compiler build it in place or move it, so the finished rows are not copied once
        // more.
        return t;
    }();
    // The reference stays valid until static objects are destroyed at program exit, so a caller
    // may keep it and need not copy the table. As it is const, a text with a place mark is filled
    // in on a new string, which is what QString::arg returns, and the row keeps its %1 for the
    // next use.
    return table;
}

}  // namespace vk
