// Pictures of the workspace, one per tab and language, for looking at the
// layout: workspace_shots OUTDIR [WORKDIR] [WIDTHxHEIGHT]. Runs offscreen.
#include "Arvendo.h"
#include "Database.h"
#include "WorkFolder.h"
#include "RaceSession.h"
#include "frmConfig.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "RaceSaving.h"
#include "TabChampionships.h"
#include "TabGeneral.h"
#include "TabRaces.h"

// Builds or opens a work folder, starts the application on it with scripted dialogs, waits for the
// workspace and grabs it into PNG files under OUTDIR. The boxes met at the load are drawn first;
// then one pass for each language switches through the combo and pictures the tabs, the panels,
// two question boxes and the file dialog. Returns 2 without an OUTDIR, 1 when the folder, its
// database or the workspace does not come up, and 0 at the end.
int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, because the platform plugin is chosen there. A
    // platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: workspace_shots OUTDIR [WORKDIR] [WIDTHxHEIGHT]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir tmp;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QSize size(1024, 768);
    if (argc > 3) {
        // "1280x800" splits into two parts and gives 1280 by 800; "1280" alone gives one part and
        // leaves 1024 by 768.
        const auto parts = QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x'));
        if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
    }

    // Only the temporary folder is set up and seeded. A WORKDIR from the command line keeps its
    // own records.
    if (argc <= 2) {
        // A folder with a few records of every kind.
        if (!vk::WorkFolder::setup(work).ok()) return 1;
        // Opened after the setup, because the statements below only update and insert: the tables,
        // and the Configuracio row that the first one changes, must already be there.
        auto db = vk::Database::open(QDir(work).filePath(QStringLiteral("slot.mdb")));
        if (!db.ok()) return 1;
        const char* const seed[] = {
            "UPDATE Configuracio SET NomClub = 'Slot Club Montseny', contavoltes = 'Korvat 300', velocitat = '56000', Port = 1",
            "INSERT INTO Pistes (Codi, NomPista, Recorregut, Amplada, Llargada, NumCarrils, Material, Especial) VALUES "
            "(1, 'Montseny Raceway', 38.5, 240, 610, 6, 'Madera', 'Curva de banqueta'), "
            "(2, 'Circuito del Parque', 27, 180, 420, 4, 'Plástico', ''), (3, 'Ninco Oval', 21.2, 150, 300, 4, 'Ninco', '')",
            "INSERT INTO Clubs (Codi, NomClub, Direccio, Poblacio, CP, Pais, Telefon, Email) VALUES "
            "(1, 'Slot Club Montseny', 'C/ Major 12', 'Sant Celoni', '08470', 'España', '938 671 234', 'info@montseny.slot'), "
            "(2, 'Scalextric Vallès', 'Av. Catalunya 4', 'Granollers', '08400', 'España', '938 402 200', '')",
            "INSERT INTO Cotxes (Codi, Model, Carroceria, Chasis, Motor, Pes) VALUES "
            "(1, 'Porsche 956', 'Lexan', 'Aluminio', 'Mabuchi 25k', '78 g'), (2, 'Ford GT40', 'Resina', 'Latón', 'Fox 20k', '85 g')",
            "INSERT INTO Pilots (Codi, Nom, Cognoms, Poblacio, Telefon, Club, Cotxe) VALUES "
            "(1, 'Marta', 'Sala Puig', 'Sant Celoni', '600 111 222', 'Slot Club Montseny', 'Porsche 956'), "
            "(2, 'Joan', 'Vila Roca', 'Granollers', '600 333 444', 'Scalextric Vallès', 'Ford GT40'), "
            "(3, 'Ana', 'Ruiz Mas', 'Cardedeu', '', 'Slot Club Montseny', 'Ford GT40'), "
            "(4, 'Pere', 'Font Serra', 'Sant Celoni', '', 'Slot Club Montseny', 'Porsche 956')",
            "INSERT INTO Equips (Codi, NomEquip, Cotxe) VALUES (1, 'Rojo Racing', 'Porsche 956'), (2, 'Azul Team', 'Ford GT40')",
            "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES "
            "(1, 1, 'Marta', 'Sala Puig'), (1, 4, 'Pere', 'Font Serra'), (2, 2, 'Joan', 'Vila Roca')",
            "INSERT INTO Curses (NomCursa, Pista, Data, TipusCursa, Carrils, Pilot, NomCampeonat) VALUES "
            "('Gran Premio Montseny', 'Montseny Raceway', '2026-03-14', '0', 6, -1, 'Liga 2026'), "
            "('Resistencia 6h', 'Circuito del Parque', '2026-04-02', '2', 4, 0, ''), "
            "('Final#', 'Rapida', '2026-05-01 18:00:00', 'Rapida', 4, -1, '')",
            "INSERT INTO Campeonats (Codi, NomCampeonat, NomCursa1, NomCursa2) VALUES (1, 'Liga 2026', 'Gran Premio Montseny', '')",
        };
        for (const char* sql : seed) {
            // Read as UTF-8 for the accented names. A statement that fails is printed and the next
            // ones still run, so one bad row does not cost all the pictures.
            const vk::Status st = (*db)->exec(QString::fromUtf8(sql));
            if (!st.ok()) std::fprintf(stderr, "%s: %s\n", sql, qPrintable(st.error().description));
        }
    }
    // Made before the application starts, so that COM1 already leads to a missing target when the
    // load reaches the port.
    QFile::link(QDir(work).filePath(QStringLiteral("no-such-device")), QDir(work).filePath(QStringLiteral("COM1")));
    auto dialogs = std::make_shared<vk::ScriptedDialogs>();
    vk::Arvendo app(dialogs, std::make_shared<vk::SystemClock>());
    app.Main(work);
    vk::RaceSession session;
    // Stays null until principal calls the factory, hence the check after the wait. The factory
    // holds app and session by reference; both are declared before principal and so outlive it.
    vk::frmConfig* ws = nullptr;
    vk::frmPrincipal principal(app, [&](vk::frmPrincipal& p) -> QWidget* {
        ws = new vk::frmConfig(app, session, &p);
        ws->Form_Load();
        return ws;
    });
    // Equal minimum and maximum pin the window, so a tab with a larger layout cannot change the
    // size of its picture.
    principal.setMinimumSize(size);
    principal.setMaximumSize(size);
    QSignalSpy shown(&principal, &vk::frmPrincipal::workspaceShown);
    principal.Form_Load(1);
    // wait() runs the event loop and counts only signals that arrive after it starts, so the
    // workspace is expected from a later event, not from inside Form_Load. After 60 seconds
    // without it the run ends with 1.
    if (!shown.wait(60000) || !ws) return 1;
    for (const auto& m : dialogs->shown()) std::fprintf(stderr, "box: %s\n", qPrintable(m.text));
    // The boxes shown at the load (the port of this folder leads nowhere), as
    // the operator sees them.
    for (qsizetype i = 0; i < dialogs->shown().size(); ++i) {
        const vk::MessageBoxRequest& r = dialogs->shown()[i];
        // Any icon other than Critical is drawn as Information. Each "\n\r" pair becomes one "\n",
        // so no carriage return is left in the text of the box.
        QMessageBox box(r.icon() == vk::mb::Critical ? QMessageBox::Critical : QMessageBox::Information,
                        r.shownTitle(), QString(r.text).replace(QStringLiteral("\n\r"), QStringLiteral("\n")),
                        QMessageBox::Ok, &principal);
        // show() and not exec(), which would wait for a click that nobody makes. The events are
        // processed before the grab so that the box is laid out.
        box.show();
        QApplication::processEvents();
        box.grab().save(QStringLiteral("%1/load-box%2.png").arg(out).arg(i));
    }
    for (int lang : {0, 1}) {
        // The combo lists English first: lang 0 picks index 1 for the "es" pictures, lang 1 picks
        // index 0 for the "en" ones. Changing the index runs the whole language switch, as a
        // choice by the operator does.
        ws->tabGeneral->Combo1->setCurrentIndex(lang == 0 ? 1 : 0);
        for (int t = 0; t < vk::frmConfig::NumTabs; ++t) {
            ws->SSTab1->setCurrentIndex(t);
            for (int round = 0; round < 3; ++round) QApplication::processEvents();  // layouts settle in steps
            principal.grab().save(QStringLiteral("%1/tab%2-%3.png").arg(out).arg(t).arg(lang == 0 ? "es" : "en"));
        }
        // The panels that open over the races tab and the championships tab.
        ws->SSTab1->setCurrentIndex(1);
        // The casts give the list one element type. Each panel is hidden again after its picture,
        // or it would still be there in the next one, and its object name becomes the file name,
        // so the names must differ.
        for (QWidget* panel : {static_cast<QWidget*>(ws->tabCurses->PanCarrera),
                               static_cast<QWidget*>(ws->tabCurses->PanEntre),
                               static_cast<QWidget*>(ws->tabCurses->PanPilots),
                               static_cast<QWidget*>(ws->tabCurses->PanEquips)}) {
            panel->show();
            QApplication::processEvents();
            principal.grab().save(
                QStringLiteral("%1/%2-%3.png").arg(out, panel->objectName()).arg(lang == 0 ? "es" : "en"));
            panel->hide();
        }
        ws->SSTab1->setCurrentIndex(0);
        // The championships tab has to be current first, since the picture is of the whole window
        // and a panel on another tab would not be in it.
        ws->tabCampeonats->PanPunts->show();
        QApplication::processEvents();
        principal.grab().save(QStringLiteral("%1/PanPunts-%2.png").arg(out).arg(lang == 0 ? "es" : "en"));
        ws->tabCampeonats->PanPunts->hide();

        // A question box and the file dialog, with Qt's own texts in the language.
        const QString suffix = lang == 0 ? QStringLiteral("es") : QStringLiteral("en");
        // The question comes from the workspace's message table and the button texts from Qt, so
        // this picture shows whether both follow the same language.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Velkor 2002"), ws->mensaje(87),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &principal);
        box.show();
        QApplication::processEvents();
        box.grab().save(QStringLiteral("%1/question-%2.png").arg(out, suffix));
        box.hide();
        // The question before a race file holding data is replaced.
        const uint8_t idioma = lang == 0 ? 1 : 2;
        const auto& texts = vk::racesave::texts();
        // The table takes language codes 1 and 2, not the loop's 0 and 1: lang 0 becomes 1 and
        // lang 1 becomes 2.
        QMessageBox replace(QMessageBox::Warning, texts.text(QStringLiteral("Titulo"), idioma),
                            texts.text(QStringLiteral("Pregunta:Datos"), idioma).arg(QStringLiteral("Copa.mdb")),
                            QMessageBox::Yes | QMessageBox::No, &principal);
        replace.show();
        QApplication::processEvents();
        replace.grab().save(QStringLiteral("%1/replace-%2.png").arg(out, suffix));
        replace.hide();
        QFileDialog files(&principal, QStringLiteral("Seleccione el fichero"), work, QStringLiteral("*.xls"));
        // Qt's own dialog is a widget that can be grabbed and takes its texts from Qt's
        // translation; a native one is drawn by the platform.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.resize(760, 460);
        files.show();
        QApplication::processEvents();
        files.grab().save(QStringLiteral("%1/filedialog-%2.png").arg(out, suffix));
        files.hide();
    }
    return 0;
}
