#pragma once
// The text-file list of pilots behind the hidden "Importar CSV" button: a
// comma-separated file whose first line holds the column names, one pilot
// per line. By position: 0 first name, 1 surnames, 3 club, 7 pilot code.
#include "ErrorInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vk::sheets {

// The records of comma-separated text: fields split at commas, a field in
// double quotes may hold commas, line breaks and doubled quotes. The first
// line (the column names) is not a record. UTF-8 text is read as such; any
// other bytes as Windows-1252, the code page such files were written in.
QList<QStringList> parseCsvRecords(const QByteArray& bytes);

struct TextPilot {
    QString nom;
    QString cognoms;
    QString club;  // "General" when empty
    qint64 codi = 0;
};

// The pilots of a text file: records in file order while the first name is
// not empty and the code is not 0 (an empty or unreadable code counts as 0).
Result<QList<TextPilot>> readTextPilots(const QString& path);

}  // namespace vk::sheets
