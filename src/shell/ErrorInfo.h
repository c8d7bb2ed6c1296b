#pragma once
// Failures travel as values, never as exceptions: a number from the error
// reporter's tables plus the platform's description of the failure.
#include <QString>
#include <optional>
#include <utility>

namespace vk {

// Error numbers the program relies on (the reporter's tables list the rest).
namespace err {
constexpr int InvalidProcedure = 5;
constexpr int Overflow = 6;
constexpr int TypeMismatch = 13;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIo = 57;
constexpr int FileExists = 58;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int CancelDialog = 32755;
constexpr int DatabaseNotFound = 3004;
constexpr int BadDatabaseName = 3005;
constexpr int DatabaseExclusive = 3006;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFoundDb = 3024;
constexpr int DiskFullDb = 3026;
constexpr int ReadOnlyDb = 3027;
constexpr int FieldTooLong = 3017;
constexpr int NoPermission = 3033;
constexpr int DiskIoDb = 3043;
constexpr int FileInUse = 3045;
constexpr int Corrupt = 3049;
constexpr int NullInIndex = 3058;
constexpr int BadQuery = 3075;
constexpr int FieldExists = 3191;
constexpr int RecordLocked = 3197;
constexpr int PortNotFound = 8002;
constexpr int PortOpen = 8005;
constexpr int PortGeneral = 8015;
}  // namespace err

struct ErrorInfo {
    int number = 0;
    QString description;

    bool ok() const { return number == 0; }
    explicit operator bool() const { return number != 0; }  // true when there is an error
};

// Result of a step that can fail: nothing on success, the error otherwise.
class Status {
public:
    Status() = default;
    Status(ErrorInfo e) : error_(std::move(e)) {}
    static Status fail(int number, QString description) { return Status(ErrorInfo{number, std::move(description)}); }
    bool ok() const { return error_.number == 0; }
    const ErrorInfo& error() const { return error_; }

private:
    ErrorInfo error_;
};

// Result of a step that yields a value.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(ErrorInfo e) : error_(std::move(e)) {}
    Result(Status s) : error_(s.error()) {}
    bool ok() const { return value_.has_value(); }
    const ErrorInfo& error() const { return error_; }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() { return *value_; }
    Status status() const { return ok() ? Status() : Status(error_); }

private:
    std::optional<T> value_;
    ErrorInfo error_;
};

}  // namespace vk
