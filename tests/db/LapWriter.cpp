// Writes laps into Historial of a race database, one committed row at a time,
// through the data layer, and prints each lap number once its Update has
// returned. The durability test kills it in the middle. With "lazy" the laps
// are committed as a race commits them (Database::LazyCommits).
//   db_lap_writer FILE MAXLAPS [lazy]
#include "Database.h"
#include "Recordset.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: db_lap_writer FILE MAXLAPS [lazy]\n");
        return 2;
    }
    auto db = vk::Database::open(QString::fromLocal8Bit(argv[1]));
    if (!db.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error().description));
        return 1;
    }
    vk::Recordset carrera;
    vk::Status s = carrera.open(*db, QStringLiteral("historial"));
    const int max = std::atoi(argv[2]);
    const bool lazy = argc == 4 && QByteArray(argv[3]) == "lazy";
    for (int i = 1; s.ok() && i <= max; ++i) {
        std::optional<vk::Database::LazyCommits> commits;
        if (lazy) commits.emplace(**db);
        s = carrera.AddNew();
        if (s.ok()) s = carrera.setField(QStringLiteral("CodiPilot"), i % 7 + 1);
        if (s.ok()) s = carrera.setField(QStringLiteral("Carril"), i % 4 + 1);
        if (s.ok()) s = carrera.setField(QStringLiteral("Manga"), 1);
        if (s.ok()) s = carrera.setField(QStringLiteral("CambioCarril"), 0);
        if (s.ok()) s = carrera.setField(QStringLiteral("Vuelta"), i);
        if (s.ok()) s = carrera.setField(QStringLiteral("Tiempo"), 10000 + i);
        if (s.ok()) s = carrera.setField(QStringLiteral("tiempototal"), qlonglong(i) * 37);
        if (s.ok()) s = carrera.Update();
        if (s.ok()) {
            std::printf("%d\n", i);
            std::fflush(stdout);
        }
    }
    if (!s.ok()) {
        std::fprintf(stderr, "error %d: %s\n", s.error().number, qPrintable(s.error().description));
        return 1;
    }
    return 0;
}
