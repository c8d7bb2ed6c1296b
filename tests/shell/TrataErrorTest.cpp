/*
 * Pins down how an error number becomes a message box. buildErrorReport turns a language and an
 * ErrorInfo into text, flags, title and severity, and TrataError shows that report through the
 * app's dialogs, then stores the severity in GravedadError and returns it. TrataErrorOnce does the
 * same but remembers which files it has told of, until fileWritable clears one. So the first tests
 * compare reports as plain values, while the later ones count the boxes recorded in a TestApp. The
 * last tests check the scripted dialogs that this counting relies on.
 */
#include "FileErrors.h"
#include "TrataError.h"
#include "TestKit.h"
#include "Dialogs.h"

#include <QPrinter>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace trata_error_test {

using namespace vk;

namespace {

// Line feed first, then carriage return. The texts are compared character by character, so the
// usual opposite order would fail.
const QString LB = QStringLiteral("\n\r");
// Title of the detailed boxes only; the boxes with a message alone have none.
const QString kTitle = QStringLiteral("SE HA PRODUCIDO UN ERROR...");

// The frame around a detailed message. For number 55 and severity 5 it gives "ERROR Nº:  55",
// "Gravedad:  5", an empty line, "DESCRIPCIÓN:" and then the body. Both labels are followed by two
// spaces.
QString detailed(int n, int sev, const QString& body)
{
    return QStringLiteral("ERROR Nº:  %1").arg(n) + LB + QStringLiteral("Gravedad:  %1").arg(sev) + LB + LB +
           QStringLiteral("DESCRIPCIÓN:") + LB + body;
}

// A description long enough for every row's cut: characters 1..60 are
// "abcdefghij" repeated, so the cut shows which positions were taken.
const QString kDesc = QStringLiteral("abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij");

struct RowA {
    int number;
    // The whole expected flags value: no button bits are combined with the icon.
    int icon;
    int p;
    int n;
    // UTF-8 bytes, hence the fromUtf8 at each use. The file name is joined on directly, so the
    // blank that parts the two has to be the message's own last character.
    const char* message;
};

}  // namespace

// Each row is built twice, once with a description that quotes a file and once with one that
// quotes nothing, to show that only the quoted name gets into the box.
TEST(TrataError, TableAEveryRowInTheDetailedBox)
{
    const RowA rows[] = {
        {55, mb::Information, 20, 14, "No se puede efectuar esta operación debido a que está abierto el fichero "},
        {710, mb::Information, 20, 14, "No se puede efectuar esta operación debido a que está abierto el fichero "},
        {57, mb::Exclamation, 17, 14, "Se ha producido un error de I/O al intentar acceder al dispositivo "},
        {712, mb::Exclamation, 17, 14, "Se ha producido un error de I/O al intentar acceder al dispositivo "},
        {58, mb::Information, 21, 14, "Este fichero ya existe "},
        {713, mb::Information, 21, 14, "Este fichero ya existe "},
        {64, mb::Information, 16, 14, "Se ha especificado un nombre de fichero incorrecto "},
        {719, mb::Information, 16, 14, "Se ha especificado un nombre de fichero incorrecto "},
        {3055, mb::Information, 16, 14, "Se ha especificado un nombre de fichero incorrecto "},
        {67, mb::Exclamation, 17, 14,
         "No se pueden abrir mas ficheros. Modifique el parámetro 'FILES' en el fichero CONFIG.SYS. Pare el "
         "ordenador y vuelva a intentarlo."},
        {722, mb::Exclamation, 17, 14,
         "No se pueden abrir mas ficheros. Modifique el parámetro 'FILES' en el fichero CONFIG.SYS. Pare el "
         "ordenador y vuelva a intentarlo."},
        {3025, mb::Exclamation, 17, 14,
         "No se pueden abrir mas ficheros. Modifique el parámetro 'FILES' en el fichero CONFIG.SYS. Pare el "
         "ordenador y vuelva a intentarlo."},
        {75, mb::Information, 19, 14, "Se ha especificado una ruta o nombre de fichero inválidos: "},
        {730, mb::Information, 19, 14, "Se ha especificado una ruta o nombre de fichero inválidos: "},
        {76, mb::Information, 20, 14, "No se encuentra la ruta especificada: "},
        {731, mb::Information, 20, 14, "No se encuentra la ruta especificada: "},
        {708, mb::Exclamation, 16, 14, "No se ha encontrado el fichero especificado: "},
        {3004, mb::Information, 24, 14,
         "No se encuentra la base de datos especificada. Tal vez no existe o el nombre no es correcto: "},
        {3005, mb::Information, 1, 14, "El nombre especificado no es un nombre válido de base de datos: "},
        {3024, mb::Exclamation, 20, 30, "No se ha encontrado el fichero especificado: "},
        {3044, mb::Exclamation, 1, 30, "Ruta incorrecta: "},
        {3060, mb::Exclamation, 31, 14, "Tipo inválido para el parámetro especificado: "},
    };
    // The box names the file the failure concerns, whole; the platform's
    // description (English, cut at a fixed place) is never shown in it.
    const QString file = QStringLiteral("/home/club/data/Resistencia de 24 horas.mdb");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        // The apostrophe in "Couldn't" comes before the quoted path. Taking the text from the
        // first apostrophe onwards would give "t find file " instead of the file, so the
        // extraction has to tell the two apart.
        const ErrorReport rep = buildErrorReport(1, ErrorInfo{r.number, "Couldn't find file '" + file + "'."});
        EXPECT_TRUE(rep.show);
        // Every number in this table has severity 5, so it is checked here and not kept in the
        // rows.
        EXPECT_EQ(rep.severity, 5);
        EXPECT_EQ(rep.flags, r.icon);
        EXPECT_EQ(rep.title, kTitle);
        EXPECT_EQ(rep.text, detailed(r.number, 5, QString::fromUtf8(r.message) + file));
        // kDesc contains no quotation marks, so no name is found and the box ends with the
        // message. None of its letters may appear.
        EXPECT_EQ(buildErrorReport(1, ErrorInfo{r.number, kDesc}).text, detailed(r.number, 5, QString::fromUtf8(r.message)));
    }
}

// These numbers get a plain box: no error number, severity line or heading in the text, although
// the report still carries the severity.
TEST(TrataError, TableBEveryRowWithItsMessageAlone)
{
    struct RowB {
        // Numbers that share one message and severity, such as 61, 716 and 3026 for a full disk.
        // Each is checked on its own.
        std::vector<int> numbers;
        int severity;
        QString message;
    };
    const QString full = QStringLiteral(
        "No hay espacio suficiente. El disco está lleno. libere espacio y vuelva a intentar la oporaciónn.");
    const QString exclusive = QStringLiteral(
        "Se está intentando hacer una operación con datos abiertos en modalidad EXCLUSIVA por otro usuario.") +
        LB + QStringLiteral("Espere a que la base esté libre.");
    const QString disk = QStringLiteral(
        "Se ha producido un error en el disco. Tal vez la unidad no esté preparada o exista un error físico.");
    // The texts are compared exactly, so spelling and trailing blanks are part of what is
    // expected, and a change to a message in the program has to be made here as well.
    const std::vector<RowB> rows = {
        {{5}, 5, "Se ha llamado a un procedimiento no válido. No se puede continuar la ejecución con las condiciones "
                 "solicitadas. "},
        {{6}, 2, "Se ha producido un desbordamiento en los cálculos."},
        {{7}, 10, "Ho hay memoria suficiente para ejecutar la aplicación."},
        {{11}, 1, "Se ha producido un error al intentar dividir por 0."},
        {{13}, 1, "Se ha entrado un valor en un formato incorrecto."},
        {{51}, 10, "Se ha producido un error interno del sistema. Pare la aplicación e informe al servicio técnico "
                   "sobre este error."},
        {{52}, 5, "Se ha especificado un nombre de fichero inválido"},
        {{53}, 5, "No se ha encontrado el fichero especificado: "},
        {{61, 716, 3026}, 10, full},
        {{68}, 5, "Se está intentando acceder a un dispositivo que no está disponible. Asegúrese de que está en "
                  "funcionamento."},
        {{70, 725}, 5, "Permiso denegado al intentar efectuar una oporaciónn de escritura."},
        {{71}, 5, "La unidad no está preparada o no hay ningún disco."},
        {{340}, 5, "Se está haciendo referencia a un elemento que no existe. "},
        {{481}, 5, "El tipo de imagen no es correcta."},
        {{482}, 5, QStringLiteral("*Posibles causas*") + LB +
                       "-No se ha especificado ninguna impresora en el panel de control de Windows." + LB +
                       "-La impresora no está ON-LINE." + LB + "-Hay un problema de papel."},
        {{640}, 5, "Longitud del campo incorrecta para el tipos de dato especificado."},
        {{648}, 10, QStringLiteral("Para acceder a los objetos de datos son necesarias las librería afines") + LB +
                        "¡AVISE AL SERVICIO TÉCNICO!"},
        {{2420, 2421, 2422}, 5, "Error de sintáxis en el tipo de datos."},
        {{3006, 3008, 3009}, 5, exclusive},
        {{3007}, 10, "Acceso denegado con esta BD."},
        {{3017}, 5, "La longitud del campo es demasiado grande."},
        {{3022}, 5, "No puede haber una clave duplicada. No se efectuarán los cambios."},
        {{3033}, 10, "No tiene permiso para acceder a estos datos. Consulte al administrador del sistema."},
        {{3036}, 10, "La base de datos está llena. Se deberían borrar datos para poder añadir nuevos registros."},
        {{3040, 3043}, 10, disk},
        {{3041}, 5, "La versión de la base de datos es incompatible."},
        {{3045, 3046}, 5, "Fichero en uso actualmente. Espere y vuelva a intentar la operación."},
        {{3048}, 5, "No se puede abrir ninguna otra base de datos."},
        {{3049}, 10, "La base de datos especificada está corrupta o no es del tipo esperado."},
        {{3052}, 10, "Es necesario aumentar el número de bloqueos. Consulte el manual por obtener información sobre "
                     "com solucionar este problema."},
        {{3056}, 10, "Imposible reparar la base de datos. PARE LA APLICACIÓN Y AVISE AL SERVICIO TÉCNICO."},
        {{3058}, 5, "Un índice no puede contener un valor NULO."},
        {{3059}, 8, "Se ha interrumpido el proceso cuando no había acabado. Algunos cambios podrían no haberse "
                    "guardado."},
        {{3061}, 5, "Parámetros insuficientes para hacer la consulta. Vuelva a intentarlo. "},
        {{3075}, 5, "Se han especificado parámetros inválidos en la consulta. Compruebe los criterios y vuelva a "
                    "intentarlo."},
        {{3191}, 5, "El nombre de campo especificado no es válido porque ya existe en la tabla."},
        {{3197}, 5, "El registro que quiere modificar está siendo usado por otro usuario o ha sido eliminado. "
                    "Compruébelo y reintente la operación mas tarde."},
    };
    for (const auto& r : rows)
        for (int n : r.numbers) {
            // Names the error number in a failure, since one row may cover several.
            SCOPED_TRACE(n);
            const ErrorReport rep = buildErrorReport(1, ErrorInfo{n, kDesc});
            EXPECT_TRUE(rep.show);
            EXPECT_EQ(rep.severity, r.severity);
            EXPECT_EQ(rep.flags, mb::OKOnly);
            // With an empty title the box falls back to the program's name when shown, as the test
            // of TrataError below checks through shownTitle.
            EXPECT_TRUE(rep.title.isEmpty());
            // Equal to the message alone, because kDesc quotes no file. Numbers 53 and 70 do add a
            // file when the description names one.
            EXPECT_EQ(rep.text, r.message);
        }
}

TEST(TrataError, SpecialCasesAndLanguages)
{
    ErrorReport r = buildErrorReport(1, ErrorInfo{3021, "No current record."});
    EXPECT_EQ(r.text, "No se ha encontrado ningún registro coincidente");
    EXPECT_EQ(r.flags, mb::Information);
    // Finding no record is told as information and has severity 0, unlike the failures in the two
    // tables.
    EXPECT_EQ(r.severity, 0);

    r = buildErrorReport(1, ErrorInfo{94, "Invalid use of Null"});
    EXPECT_EQ(r.flags, mb::Critical);
    EXPECT_EQ(r.severity, 10);
    EXPECT_EQ(r.title, kTitle);
    // Here the engine's own description is kept in the Castilian box, on a line after the request
    // to call for service.
    EXPECT_EQ(r.text, detailed(94, 10,
                               QStringLiteral("Anote el error producido y avise lo antes posible al SERVICIO "
                                              "TÉCNICO.") + LB + "Invalid use of Null"));

    // A description shorter than the cut's start: the box ends with the message.
    r = buildErrorReport(1, ErrorInfo{3024, "short"});
    EXPECT_EQ(r.text, detailed(3024, 5, "No se ha encontrado el fichero especificado: "));

    // Four numbers that Castilian treats in four ways: information, message alone, detailed with a
    // file, and critical. In language 2 they all come out alike, with the engine's description as
    // the text, a plain OK box and severity 0.
    for (int n : {3021, 6, 3024, 94}) {
        r = buildErrorReport(2, ErrorInfo{n, "Engine text"});
        EXPECT_TRUE(r.show);
        EXPECT_EQ(r.text, "Engine text");
        EXPECT_EQ(r.flags, mb::OKOnly);
        EXPECT_EQ(r.severity, 0);
    }
    // Language 0, neither Castilian nor English, yields a report that is not to be shown.
    EXPECT_FALSE(buildErrorReport(0, ErrorInfo{6, "x"}).show);

    // Castilian boxes name the file their description quotes, whole.
    const QString file = QStringLiteral("/data/R.mdb");
    // This message ends in ": ", so the file follows on the same line.
    EXPECT_EQ(buildErrorReport(1, ErrorInfo{53, "No such file or directory: '/data/R.mdb'"}).text,
              "No se ha encontrado el fichero especificado: " + file);
    // This message is a complete sentence, so the file goes on a line of its own after LB.
    EXPECT_EQ(buildErrorReport(1, ErrorInfo{70, "Permission denied: '/data/R.mdb'"}).text,
              "Permiso denegado al intentar efectuar una oporaciónn de escritura." + LB + file);
    // What is quoted need not be a path: the name of the data control is put in the box in the
    // same way. The apostrophe in "Couldn't" must be passed over here too.
    EXPECT_EQ(buildErrorReport(1, ErrorInfo{3004, "Couldn't find database: the data control 'Carrera' names no file."}).text,
              detailed(3004, 5, "No se encuentra la base de datos especificada. Tal vez no existe o el nombre no es correcto: Carrera"));
}

TEST(TrataError, ShowsTheBoxAndStoresTheSeverity)
{
    test::TestApp t;
    // Queued before the call, because TrataError asks through these dialogs before it returns.
    t.dialogs->answer(mb::OK);
    EXPECT_EQ(TrataError(t.app, ErrorInfo{6, "Overflow"}), 2);
    // The severity is both returned and stored, so code that did not make the call can still read
    // it from the app.
    EXPECT_EQ(t.app.GravedadError, 2);
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown()[0].text, "Se ha producido un desbordamiento en los cálculos.");
    // The report for number 6 has no title of its own, so the program's name is shown.
    EXPECT_EQ(t.dialogs->shown()[0].shownTitle(), "Velkor 2002");
}

// A file that cannot be written is no fault of the program: the operator is
// told which file and what to do, in his language; once while it stays so,
// however many of a run's steps meet it, and at every attempt of his own.
TEST(TrataError, AFileThatCannotBeWrittenIsToldPlainlyOnce)
{
    const QString file = QStringLiteral("/data/R.mdb");
    const ErrorInfo e = readOnlyFile(file);
    EXPECT_EQ(e.number, 3027);
    // The folder /data and the two side files are derived from the path '/data/R.mdb'. Permission
    // on the file alone is not enough, since the side files are created in its folder. The
    // paragraphs are parted by plain line feeds, not by LB.
    ErrorReport r = buildErrorReport(1, e);
    EXPECT_EQ(r.text, QStringLiteral("No se puede escribir en el archivo '/data/R.mdb': el archivo o su carpeta son de "
                                     "solo lectura.\n\nDé al usuario que ejecuta el programa permiso de escritura sobre "
                                     "el archivo y sobre su carpeta /data, donde el programa crea también los ficheros "
                                     "R.mdb-wal y R.mdb-shm."));
    EXPECT_EQ(r.severity, 5);
    EXPECT_TRUE(r.title.isEmpty());
    r = buildErrorReport(2, e);
    EXPECT_EQ(r.text, QStringLiteral("The file '/data/R.mdb' cannot be written: the file or its folder is read-only.\n\n"
                                     "Give the user running the program write permission on the file and on its "
                                     "folder /data, where the program also makes the files R.mdb-wal and R.mdb-shm."));
    // Read-only without a file (a recordset over a join): no file to name.
    r = buildErrorReport(1, ErrorInfo{3027, "Cannot update. Database or object is read-only."});
    // Number 3027 thus has two Castilian forms: severity 5 and no title when a file is named,
    // severity 10 and the critical icon when none is.
    EXPECT_EQ(r.severity, 10);
    EXPECT_EQ(r.flags, mb::Critical);

    for (const uint8_t idioma : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(idioma));
        // A new app for each language: what has been told is remembered per app, so reusing one
        // would leave the second round without its first box.
        test::TestApp t;
        t.app.Idioma = idioma;
        // Answers every box, so that an unexpected one shows up in the count and not as a missing
        // answer.
        t.dialogs->setDefaultAnswer(mb::OK);
        // The lap, the heat's state, the classification: one box.
        const int16_t severity = idioma == 1 ? 5 : 0;  // English boxes carry none
        // The second and third calls show nothing but still return the severity, so a caller can
        // act on it whether or not a box appeared.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(TrataErrorOnce(t.app, e), severity);
        EXPECT_EQ(t.app.GravedadError, severity);
        ASSERT_EQ(t.dialogs->texts(), QStringList{buildErrorReport(idioma, e).text});
        // Another file is told; so is every save the operator tries.
        TrataErrorOnce(t.app, readOnlyFile(QStringLiteral("/data/S.mdb")));
        // One box for R.mdb and one for S.mdb, as each file is remembered separately.
        EXPECT_EQ(t.dialogs->texts().size(), 2);
        TrataError(t.app, e);
        // TrataError does not consult the memory: the file has been told of already, and still the
        // count goes from 2 to 3.
        EXPECT_EQ(t.dialogs->texts().size(), 3);
        // Once the file took writes again, its next refusal is told again.
        fileWritable(t.app, file);
        TrataErrorOnce(t.app, e);
        TrataErrorOnce(t.app, readOnlyFile(QStringLiteral("/data/S.mdb")));
        // Four, not five: fileWritable cleared only R.mdb, so that file is told again while S.mdb
        // stays silent.
        EXPECT_EQ(t.dialogs->texts().size(), 4);
        // Other failures are told each time.
        TrataErrorOnce(t.app, ErrorInfo{6, "Overflow"});
        TrataErrorOnce(t.app, ErrorInfo{6, "Overflow"});
        // Both overflows add a box, 4 + 2 = 6, because an error without a file has nothing to be
        // remembered by.
        EXPECT_EQ(t.dialogs->texts().size(), 6);
    }
}

// A disk that refused a write (full, or failing) is told as what it is, with
// its file, in the operator's language, never with the statement that met
// it; once while it stays so, like a file that cannot be written, so that a
// run's laps, its stored state and its results bring one box, not ten.
TEST(TrataError, ADiskThatRefusesAWriteIsToldPlainlyOnceNamingTheFile)
{
    const QString file = QStringLiteral("/data/R.mdb");
    // Each fault with its whole text in both languages. Unlike most errors, these have an English
    // text of their own and do not show the engine's description.
    const struct {
        int number;
        const char* castilian;
        const char* english;
    } cases[] = {
        {err::DiskFullDb,
         "No se puede escribir en el archivo '/data/R.mdb': su disco está lleno.\n\nLibere espacio en el disco de su "
         "carpeta /data. Lo que no se ha podido grabar se guarda y se graba en cuanto haya espacio.",
         "The file '/data/R.mdb' cannot be written: its disk is full.\n\nFree space on the disk that holds its folder "
         "/data. What could not be stored is kept and stored as soon as there is room."},
        {err::DiskIoDb,
         "No se puede escribir en el archivo '/data/R.mdb': se ha producido un error en su disco. Tal vez la unidad no "
         "esté preparada o exista un error físico.\n\nCompruebe el disco de su carpeta /data.",
         "The file '/data/R.mdb' cannot be written: its disk reported an error. The drive may not be ready or may be "
         "damaged.\n\nCheck the disk that holds its folder /data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const ErrorInfo e = diskFaultFile(c.number, file);
        // diskFaultFile keeps the number it is given, so a full disk and a failing one remain
        // distinct while sharing the handling of the file.
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(buildErrorReport(1, e).text, QString::fromUtf8(c.castilian));
        EXPECT_EQ(buildErrorReport(2, e).text, QString::fromUtf8(c.english));
        for (const uint8_t idioma : {uint8_t(1), uint8_t(2)}) {
            SCOPED_TRACE(int(idioma));
            // Begins with nothing remembered, so that each fault and language gets its own first
            // box.
            test::TestApp t;
            t.app.Idioma = idioma;
            t.dialogs->setDefaultAnswer(mb::OK);
            for (int i = 0; i < 10; ++i) TrataErrorOnce(t.app, e);
            // Ten calls, one box, with the same text that buildErrorReport gives for this
            // language.
            EXPECT_EQ(t.dialogs->texts(), QStringList{buildErrorReport(idioma, e).text});
            // Read-only or full, the file is told once until it takes writes.
            TrataErrorOnce(t.app, readOnlyFile(file));
            // The error number differs but the file is the same, and it is the file that is
            // remembered, so no second box appears.
            EXPECT_EQ(t.dialogs->texts().size(), 1);
            fileWritable(t.app, file);
            TrataErrorOnce(t.app, e);
            // Once the file has taken writes, the next refusal counts as new, whichever kind came
            // before.
            EXPECT_EQ(t.dialogs->texts().size(), 2);
        }
    }
}

TEST(ScriptedDialogsTest, AnUnscriptedBoxIsToldAndRefusedOnceAHandlerIsSet)
{
    // With a handler, an unscripted box gets the most cautious answer its buttons offer: Cancel
    // where there is one, otherwise No, otherwise OK. Without a handler it gets the default
    // button, which is the first one unless the flags say otherwise: YesNo gives Yes, but with
    // DefaultButton2 it gives No.
    const struct {
        int flags;
        int refused;  // the answer of an unscripted box with a handler
        int lenient;  // without one
    } cases[] = {
        {mb::OKOnly, mb::OK, mb::OK},
        {mb::YesNo | mb::Question, mb::No, mb::Yes},
        {mb::YesNo | mb::DefaultButton2, mb::No, mb::No},
        {mb::YesNoCancel, mb::Cancel, mb::Yes},
        {mb::RetryCancel, mb::Cancel, mb::Retry},
        {mb::OKCancel, mb::Cancel, mb::OK},
    };
    for (const auto& c : cases) {
        // A new object for each case and mode, so no handler, queued answer or record carries
        // over.
        ScriptedDialogs lenient;
        EXPECT_EQ(lenient.msgBox(QStringLiteral("?"), c.flags), c.lenient) << c.flags;

        ScriptedDialogs strict;
        QStringList told;
        strict.onUnscripted([&](const MessageBoxRequest& r) { told << r.text; });
        strict.answer(mb::Yes);
        // A queued answer is returned as it stands, even where the box has no such button: Yes
        // also comes back from an OKOnly box.
        EXPECT_EQ(strict.msgBox(QStringLiteral("scripted"), c.flags), mb::Yes) << c.flags;
        // The one queued answer has been used up, so this box is unscripted: the handler is told
        // and the cautious answer returned.
        EXPECT_EQ(strict.msgBox(QStringLiteral("unexpected"), c.flags), c.refused) << c.flags;
        EXPECT_EQ(told, QStringList{QStringLiteral("unexpected")}) << c.flags;
        strict.setDefaultAnswer(mb::Retry);
        // The default is returned unchanged for every set of buttons, like a queued answer, and
        // the handler stays silent.
        EXPECT_EQ(strict.msgBox(QStringLiteral("defaulted"), c.flags), mb::Retry);
        EXPECT_EQ(told.size(), 1) << "a default answer scripts every box";
        // All three boxes are recorded, whether scripted, refused or answered by default.
        EXPECT_EQ(strict.shown().size(), 3);
    }
}

// Files and printers are chosen by the script in order; with nothing
// scripted the choice is cancelled and the unscripted handler is told.
// Notices are recorded and wait for nobody.
TEST(ScriptedChoices, FilesPrintersAndNotices)
{
    ScriptedDialogs d;
    QStringList unscripted;
    // One handler serves boxes, files and printers alike, and receives each as a message box
    // request.
    d.onUnscripted([&](const MessageBoxRequest& r) { unscripted << r.text; });
    d.answerFile(QStringLiteral("/tmp/a.dat"));
    EXPECT_EQ(d.openFileName(FileRequest{QStringLiteral("Abrir"), QStringLiteral("/tmp"), QStringLiteral("*.dat")}),
              QStringLiteral("/tmp/a.dat"));
    // The only queued file has been used, so the choice counts as cancelled, which the caller sees
    // as an empty name.
    EXPECT_TRUE(d.openFileName(FileRequest{QStringLiteral("Otra"), {}, {}}).isEmpty());
    // The cancelled request is recorded too, so a test can check what was asked even when nothing
    // was chosen.
    ASSERT_EQ(d.fileRequests().size(), 2);
    EXPECT_EQ(d.fileRequests()[0].folder, QStringLiteral("/tmp"));

    QPrinter printer;
    int chosen = 0;
    // The function stands in for the operator: it receives the printer and its result is the
    // outcome of the choice. It returns true whenever it runs, so a false outcome means that it
    // did not run.
    d.answerPrinter([&](QPrinter&) { return ++chosen > 0; });
    EXPECT_TRUE(d.choosePrinter(printer, QStringLiteral("Lista")));
    EXPECT_FALSE(d.choosePrinter(printer, QStringLiteral("Lista")));
    // The queued function served the first choice only. The second found none and was cancelled.
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(d.printRequests(), (QStringList{QStringLiteral("Lista"), QStringLiteral("Lista")}));
    // The prefix tells the kinds of request apart. The first file and the first printer are absent
    // because they were scripted.
    EXPECT_EQ(unscripted, (QStringList{QStringLiteral("[file] Otra"), QStringLiteral("[printer] Lista")}));

    d.notice(QStringLiteral("Aviso"));
    EXPECT_EQ(d.notices(), QStringList{QStringLiteral("Aviso")});
    // A notice is kept in a list of its own and never among the boxes, so tests that count boxes
    // are not disturbed by it.
    EXPECT_TRUE(d.shown().isEmpty());
}

}  // namespace trata_error_test
