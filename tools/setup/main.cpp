// velkor-setup DIR: creates DIR/slot.mdb, DIR/bases/ with carreravpt.mdb,
// CarreraVET.mdb and entrena.mdb, and DIR/data/, each only where missing.
#include "WorkFolder.h"

#include <QCoreApplication>
#include <QTextStream>

// Passes a single directory argument to vk::WorkFolder::setup and turns the outcome into text and
// an exit status: 2 for a bad command line, 1 for a failed setup, 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // args[0] is the program name, so size 2 means one operand; testing it first keeps args[1] in
    // range. A folder called -x must be given as ./-x.
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        err << "usage: velkor-setup DIR\n"
               "Creates DIR/slot.mdb, DIR/bases/ (carreravpt.mdb, CarreraVET.mdb, entrena.mdb) and DIR/data/\n"
               "where they are missing; existing files are never changed.\n";
        return 2;
    }
    auto report = vk::WorkFolder::setup(args[1]);
    if (!report.ok()) {
        err << "velkor-setup: error " << report.error().number << ": " << report.error().description << "\n";
        return 1;
    }
    for (const QString& p : report->created) out << "created " << p << "\n";
    // Padded to the eight characters of "created " so the paths line up.
    for (const QString& p : report->kept) out << "kept    " << p << "\n";
    return 0;
}
