#pragma once
// File failures mapped onto the error reporter's numbers.
#include "ErrorInfo.h"

#include <cstdint>

class QFileDevice;

namespace vk {

// The error of the last operation on `f` (53 not found, 70 denied, 61 full,
// 57 device I/O, 75 path/file access otherwise).
ErrorInfo fileError(const QFileDevice& f);
// The same mapping from an errno value.
ErrorInfo errnoError(int errnum, const QString& what);

// A database file that takes no writes: the file, or its folder (where its
// log files -wal and -shm are made), is read-only. Number err::ReadOnlyDb
// (3027); the description is readOnlyFileText in English, which names the
// file whole between quotes.
ErrorInfo readOnlyFile(const QString& path);
// What the operator is told about the database file `path` that cannot be
// written, in language `idioma` (2 English, Castilian otherwise): the file,
// that it or its folder is read-only, and what to do.
QString readOnlyFileText(uint8_t idioma, const QString& path);

// A database file whose disk refused a write: a full disk (err::DiskFullDb,
// 3026) or one that failed (err::DiskIoDb, 3043). The description is
// diskFaultText in English, which names the file whole between quotes; the
// statement that met the fault is never part of it.
ErrorInfo diskFaultFile(int number, const QString& path);
// Whether `number` is such a fault of the disk.
bool isDiskFault(int number);
// What the operator is told about it, in language `idioma` (2 English,
// Castilian otherwise): the file, what the disk did, and what to do.
QString diskFaultText(uint8_t idioma, int number, const QString& path);

}  // namespace vk
