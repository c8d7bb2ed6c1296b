// Writes laps into Historial of a race database through the race's own lap
// writer (HistorialWriter over a data control bound to the file), one row a
// lap, and prints each lap number once its write has returned with the row
// written. The durability test kills it in the middle.
//
// The laps are committed as a race commits them: in the log at once, put on
// the disk by the file's own thread (Database::LazyCommits). With "waiting"
// that thread's flush is made to fail after the second lap, so that every
// later lap waits for the disk itself, as it does once the disk thread has
// failed.
//   db_lap_writer FILE MAXLAPS [waiting]
#include "DataControl.h"
#include "Database.h"
#include "DiskSync.h"
#include "HistorialWriter.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: db_lap_writer FILE MAXLAPS [waiting]\n");
        return 2;
    }
    vk::DataControl carrera(QStringLiteral("Carrera"));
    carrera.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    carrera.setRecordSource(QStringLiteral("Historial"));
    if (vk::Status s = carrera.Refresh(); !s.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(s.error().description));
        return 1;
    }
    vk::HistorialWriter writer(&carrera);
    const int max = std::atoi(argv[2]);
    const bool waiting = argc == 4 && QByteArray(argv[3]) == "waiting";
    for (int i = 1; i <= max; ++i) {
        vk::HistorialRow row;
        row.CodiPilot = i % 7 + 1;
        row.Vuelta = i;
        row.Carril = i % 4 + 1;
        row.Tiempo = 10000 + i;
        row.tiempototal = qlonglong(i) * 37;
        row.Manga = 1;
        row.CambioCarril = 0;
        const vk::Status s = writer.write(row);
        // The disk thread's failure is told once, with its row written.
        if (writer.written() != uint64_t(i)) {
            std::fprintf(stderr, "error %d: %s\n", s.error().number, qPrintable(s.error().description));
            return 1;
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
        if (waiting && i == 2) {
            auto db = carrera.openDatabase();
            vk::DiskSync* sync = db.ok() ? (*db)->diskSync() : nullptr;
            if (!sync) {
                std::fprintf(stderr, "the laps were not committed through the disk thread\n");
                return 1;
            }
            sync->failNextFlush();
            sync->request();
            (void)(*db)->waitSynced(60000);
            if (!sync->failed()) {
                std::fprintf(stderr, "the disk thread did not fail\n");
                return 1;
            }
        }
    }
    return 0;
}
