/*
 * Turns an error number and its description into a message box and a severity. buildErrorReport()
 * chooses the text, icon and severity without showing anything, trying the failures that name a
 * file first, then the two tables, then a general text. TrataError() shows that report and leaves
 * the severity in app.GravedadError. TrataErrorOnce() stands before it and uses app.readOnlyTold
 * to keep quiet about a file already reported, until fileWritable() takes the file off that list.
 */
#include "TrataError.h"

#include "Arvendo.h"
#include "FileErrors.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <initializer_list>

namespace vk {

namespace {

// One row answers for each number it lists. The file name is appended directly to the message, so
// a message that introduces it needs its own trailing space.
struct DetailRow {
    std::initializer_list<int> numbers;
    int icon;
    int p;
    int n;
    const char* message;
};

// Here the severity belongs to the row, and the report keeps its default flags and empty title.
struct PlainRow {
    std::initializer_list<int> numbers;
    int16_t severity;
    const char* message;  // parts joined by single line breaks
};

// Numbers shown in the detailed box; severity 5 on every row.
const DetailRow kTableA[] = {
    {{55, 710}, mb::Information, 20, 14, "No se puede efectuar esta operación debido a que está abierto el fichero "},
    {{57, 712}, mb::Exclamation, 17, 14, "Se ha producido un error de I/O al intentar acceder al dispositivo "},
    {{58, 713}, mb::Information, 21, 14, "Este fichero ya existe "},
    {{64, 719, 3055}, mb::Information, 16, 14, "Se ha especificado un nombre de fichero incorrecto "},
    {{67, 722, 3025}, mb::Exclamation, 17, 14,
     "No se pueden abrir mas ficheros. Modifique el parámetro 'FILES' en el fichero CONFIG.SYS. Pare el ordenador y "
     "vuelva a intentarlo."},
    {{75, 730}, mb::Information, 19, 14, "Se ha especificado una ruta o nombre de fichero inválidos: "},
    {{76, 731}, mb::Information, 20, 14, "No se encuentra la ruta especificada: "},
    {{708}, mb::Exclamation, 16, 14, "No se ha encontrado el fichero especificado: "},
    {{3004}, mb::Information, 24, 14,
     "No se encuentra la base de datos especificada. Tal vez no existe o el nombre no es correcto: "},
    {{3005}, mb::Information, 1, 14, "El nombre especificado no es un nombre válido de base de datos: "},
    {{3024}, mb::Exclamation, 20, 30, "No se ha encontrado el fichero especificado: "},
    {{3044}, mb::Exclamation, 1, 30, "Ruta incorrecta: "},
    {{3060}, mb::Exclamation, 31, 14, "Tipo inválido para el parámetro especificado: "},
};

// Numbers shown with their message alone. "\x01" separates the parts of a
// message of several lines.
const PlainRow kTableB[] = {
    {{5}, 5,
     "Se ha llamado a un procedimiento no válido. No se puede continuar la ejecución con las condiciones "
     "solicitadas. "},
    {{6}, 2, "Se ha producido un desbordamiento en los cálculos."},
    {{7}, 10, "Ho hay memoria suficiente para ejecutar la aplicación."},
    {{11}, 1, "Se ha producido un error al intentar dividir por 0."},
    {{13}, 1, "Se ha entrado un valor en un formato incorrecto."},
    {{51}, 10,
     "Se ha producido un error interno del sistema. Pare la aplicación e informe al servicio técnico sobre este "
     "error."},
    {{52}, 5, "Se ha especificado un nombre de fichero inválido"},
    {{53}, 5, "No se ha encontrado el fichero especificado: "},
    {{61, 716, 3026}, 10, "No hay espacio suficiente. El disco está lleno. libere espacio y vuelva a intentar la oporaciónn."},
    {{68}, 5,
     "Se está intentando acceder a un dispositivo que no está disponible. Asegúrese de que está en funcionamento."},
    {{70, 725}, 5, "Permiso denegado al intentar efectuar una oporaciónn de escritura."},
    {{71}, 5, "La unidad no está preparada o no hay ningún disco."},
    {{340}, 5, "Se está haciendo referencia a un elemento que no existe. "},
    {{481}, 5, "El tipo de imagen no es correcta."},
    {{482}, 5,
     "*Posibles causas*\x01-No se ha especificado ninguna impresora en el panel de control de Windows.\x01"
     "-La impresora no está ON-LINE.\x01-Hay un problema de papel."},
    {{640}, 5, "Longitud del campo incorrecta para el tipos de dato especificado."},
    {{648}, 10, "Para acceder a los objetos de datos son necesarias las librería afines\x01¡AVISE AL SERVICIO TÉCNICO!"},
    {{2420, 2421, 2422}, 5, "Error de sintáxis en el tipo de datos."},
    {{3006, 3008, 3009}, 5,
     "Se está intentando hacer una operación con datos abiertos en modalidad EXCLUSIVA por otro usuario.\x01"
     "Espere a que la base esté libre."},
    {{3007}, 10, "Acceso denegado con esta BD."},
    {{3017}, 5, "La longitud del campo es demasiado grande."},
    {{3022}, 5, "No puede haber una clave duplicada. No se efectuarán los cambios."},
    {{3033}, 10, "No tiene permiso para acceder a estos datos. Consulte al administrador del sistema."},
    {{3036}, 10, "La base de datos está llena. Se deberían borrar datos para poder añadir nuevos registros."},
    {{3040, 3043}, 10,
     "Se ha producido un error en el disco. Tal vez la unidad no esté preparada o exista un error físico."},
    {{3041}, 5, "La versión de la base de datos es incompatible."},
    {{3045, 3046}, 5, "Fichero en uso actualmente. Espere y vuelva a intentar la operación."},
    {{3048}, 5, "No se puede abrir ninguna otra base de datos."},
    {{3049}, 10, "La base de datos especificada está corrupta o no es del tipo esperado."},
    {{3052}, 10,
     "Es necesario aumentar el número de bloqueos. Consulte el manual por obtener información sobre com solucionar "
     "este problema."},
    {{3056}, 10, "Imposible reparar la base de datos. PARE LA APLICACIÓN Y AVISE AL SERVICIO TÉCNICO."},
    {{3058}, 5, "Un índice no puede contener un valor NULO."},
    {{3059}, 8, "Se ha interrumpido el proceso cuando no había acabado. Algunos cambios podrían no haberse guardado."},
    {{3061}, 5, "Parámetros insuficientes para hacer la consulta. Vuelva a intentarlo. "},
    {{3075}, 5,
     "Se han especificado parámetros inválidos en la consulta. Compruebe los criterios y vuelva a intentarlo."},
    {{3191}, 5, "El nombre de campo especificado no es válido porque ya existe en la tabla."},
    {{3197}, 5,
     "El registro que quiere modificar está siendo usado por otro usuario o ha sido eliminado. Compruébelo y "
     "reintente la operación mas tarde."},
};

// The file (or data control) a failure concerns, whole: the descriptions
// of this program's failures name it between single quotes. Empty when the
// description names none.
QString namedFile(const QString& description)
{
    // An opening quote starts the text or a word ("Couldn't" holds none).
    qsizetype open = -1;
    for (qsizetype i = description.indexOf(QLatin1Char('\'')); i >= 0; i = description.indexOf(QLatin1Char('\''), i + 1))
        if (i == 0 || description.at(i - 1).isSpace()) {
            open = i;
            break;
        }
    if (open < 0) return {};
    // The last quote closes the name, so a name may hold apostrophes itself: in 'a'b' the quotes
    // found are at 0 and 4, and the three characters a'b are returned. Text between two separately
    // quoted names would be returned along with them.
    const qsizetype close = description.lastIndexOf(QLatin1Char('\''));
    // A lone quote (close equal to open) and an empty pair both give an empty name.
    return close > open + 1 ? description.mid(open + 1, close - open - 1) : QString();
}

// The double break leaves an empty line between the severity and the description heading.
QString detailedText(int number, int16_t severity, const QString& body)
{
    return QStringLiteral("ERROR Nº:  ") + QString::number(number) + kErrLineBreak + QStringLiteral("Gravedad:  ") +
           QString::number(severity) + kErrLineBreak + kErrLineBreak + QStringLiteral("DESCRIPCIÓN:") +
           kErrLineBreak + body;
}

}  // namespace

// The first case that matches returns, so the order of the tests decides which text a number gets.
ErrorReport buildErrorReport(uint8_t idioma, const ErrorInfo& e)
{
    ErrorReport r;
    // The description is passed on as it came; flags, title and severity keep their defaults, so
    // the caller receives severity 0 in this language.
    if (idioma == 2) {
        r.show = true;
        r.text = e.description;
        return r;
    }
    // With show left false TrataError() opens no box, yet it still stores the severity 0.
    if (idioma != 1) return r;
    r.show = true;
    // Without a file name in the description this case is passed over, and the number goes on to
    // the tests and tables below.
    if (e.number == err::ReadOnlyDb) {
        // A file that cannot be written is no fault of the program: the
        // operator is told which file, and what to do, in his words.
        if (const QString file = namedFile(e.description); !file.isEmpty()) {
            r.severity = 5;
            r.text = readOnlyFileText(idioma, file);
            return r;
        }
    }
    // Handled like the case above but with severity 10 instead of 5; it too needs a named file.
    if (isDiskFault(e.number)) {
        // So is a disk that refused a write: the file, and what the disk did.
        if (const QString file = namedFile(e.description); !file.isEmpty()) {
            r.severity = 10;
            r.text = diskFaultText(idioma, e.number, file);
            return r;
        }
    }
    // Returns with severity 0, before the general case at the end could rate it 10 and ask for the
    // technical service.
    if (e.number == err::NoCurrentRecord) {
        r.text = QStringLiteral("No se ha encontrado ningún registro coincidente");
        r.flags = mb::Information;
        return r;
    }
    for (const auto& row : kTableA) {
        for (int n : row.numbers) {
            if (n != e.number) continue;
            // For number 76 with 'C:\x' in the description, the body reads "No se encuentra la
            // ruta especificada: C:\x".
            r.severity = 5;
            r.flags = row.icon;
            r.title = QStringLiteral("SE HA PRODUCIDO UN ERROR...");
            // The file the failure concerns, whole; the platform's own words
            // (another language, cut to a fixed width) are never shown here.
            r.text = detailedText(e.number, r.severity, QString::fromUtf8(row.message) + namedFile(e.description));
            return r;
        }
    }
    for (const auto& row : kTableB) {
        if (std::find(row.numbers.begin(), row.numbers.end(), e.number) == row.numbers.end()) continue;
        r.severity = row.severity;
        // The separators become line breaks first, then the file is added. Number 53 ends in ": ",
        // so the name follows on the same line; number 71 ends in a full stop, so the name goes on
        // the next one.
        r.text = QString::fromUtf8(row.message).replace(QChar(1), kErrLineBreak);
        // A message that ends asking for a name gets the file; another
        // names it on a line of its own.
        if (const QString file = namedFile(e.description); !file.isEmpty())
            r.text += (r.text.endsWith(QLatin1String(": ")) ? QString() : kErrLineBreak) + file;
        return r;
    }
    // A number found in neither table gets the highest severity used here, and its description is
    // shown so that the operator can note it down.
    r.severity = 10;
    r.flags = mb::Critical;
    r.title = QStringLiteral("SE HA PRODUCIDO UN ERROR...");
    r.text = detailedText(e.number, r.severity,
                          QStringLiteral("Anote el error producido y avise lo antes posible al SERVICIO TÉCNICO.") +
                              kErrLineBreak + e.description);
    return r;
}

// GravedadError is overwritten on each call, with 0 too, and only after msgBox returns: whatever
// reads it before then sees the severity of an earlier error.
int16_t TrataError(Arvendo& app, const ErrorInfo& e)
{
    const ErrorReport r = buildErrorReport(app.Idioma, e);
    if (r.show) app.dialogs().msgBox(r.text, r.flags, r.title);
    app.GravedadError = r.severity;
    return r.severity;
}

int16_t TrataErrorOnce(Arvendo& app, const ErrorInfo& e)
{
    if (e.number == err::ReadOnlyDb || isDiskFault(e.number)) {
        // A failure that names no file cannot be remembered, so it is reported each time.
        if (const QString file = namedFile(e.description); !file.isEmpty()) {
            if (app.readOnlyTold.contains(file)) {
                // The report is built again just for its severity, so a silenced repeat returns
                // and stores what a shown one would: in language 1, 5 for a read-only file and 10
                // for a disk fault.
                const int16_t severity = buildErrorReport(app.Idioma, e).severity;
                app.GravedadError = severity;
                return severity;
            }
            // Noted before the box opens, so the same failure met while it is up is already
            // silenced. The list holds names without error numbers: a file told as read-only stays
            // silent when its disk then fills.
            app.readOnlyTold << file;
        }
    }
    return TrataError(app, e);
}

void fileWritable(Arvendo& app, const QString& path)
{
    // With nothing told there is nothing to forget, and the path work below is spared.
    if (app.readOnlyTold.isEmpty()) return;
    // The list holds names as the descriptions spell them, and the comparison is exact, case
    // included. The path is therefore made absolute with native separators; on Windows
    // C:/data/run.mdb becomes C:\data\run.mdb. A description that spells the file otherwise would
    // stay on the list.
    app.readOnlyTold.removeAll(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

}  // namespace vk
