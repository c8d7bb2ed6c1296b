#pragma once
// The program's side of the lane panel libraries: the table of the external
// controls it was built against, and the loader that finds a library by the
// class identifier in its plugin metadata (without loading it), loads it once,
// and makes panels through its factory. A library is never unloaded while the
// program runs, so no panel outlives its code.
//
// Windows that hold panels ask `require` first: a missing or broken library
// is reported once through the error reporter and the window goes on without
// panels.
#include "LanePanel.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>
#include <optional>

class QPluginLoader;

namespace vk {
class Arvendo;
}

namespace vk::panels {

// One entry of the program's table of external controls.
struct ExternalControl {
    QString classId;
    QString eventInterfaceId;
    QString defaultInterfaceId;
    QString library;  // base name of the library file
    QString progId;
    QString className;
};

// The two libraries the program uses: ZelqiInterface and ZelqiEntrenos.
const ExternalControl& vandrelControl();
const ExternalControl& quorvinControl();

// A member of a control's dispatch interface, from the library's metadata.
struct PanelMember {
    uint32_t dispId = 0;
    QString name;
    QString type;  // "Long", "Byte", "Boolean", "String", "Variant"; empty for methods
    bool method = false;
};

// A loaded library: its metadata and its factory.
class PanelClass {
public:
    PanelClass(QString fileName, QJsonObject metaData, LanePanelFactory* factory);

    QString fileName() const { return fileName_; }
    QString classId() const;
    QString className() const;
    QString progId() const;
    QString library() const;
    // The plugin metadata as the library declares it.
    const QJsonObject& metaData() const { return meta_; }
    const QList<PanelMember>& members() const { return members_; }
    const PanelMember* member(uint32_t dispId) const;
    const PanelMember* member(const QString& name) const;

    // A new panel in its creation state.
    LanePanel* create(QWidget* parent = nullptr) const;

    // Late-bound access by dispatch identifier, through this class's own
    // table: the same number means another member on another class.
    Result<QVariant> read(const LanePanel& panel, uint32_t dispId) const;
    Status write(LanePanel& panel, uint32_t dispId, const QVariant& value) const;
    // Calls a method without arguments (Clear) or with Elemento (Add).
    Status call(LanePanel& panel, uint32_t dispId, int32_t* Elemento = nullptr) const;
    // The same through a member this class resolved before (member(dispId)),
    // for callers that resolve their members once; null is no member.
    Result<QVariant> read(const LanePanel& panel, const PanelMember* m) const;
    Status write(LanePanel& panel, const PanelMember* m, const QVariant& value) const;
    Status call(LanePanel& panel, const PanelMember* m, int32_t* Elemento = nullptr) const;

private:
    QString fileName_;
    QJsonObject meta_;
    LanePanelFactory* factory_;
    QList<PanelMember> members_;
};

class PanelLibraries {
public:
    // `folder` holds the libraries; by default the folder "plugins" beside
    // the program.
    explicit PanelLibraries(QString folder = defaultFolder());
    ~PanelLibraries();
    PanelLibraries(const PanelLibraries&) = delete;
    PanelLibraries& operator=(const PanelLibraries&) = delete;

    static QString defaultFolder();
    QString folder() const { return folder_; }

    // The library of the class `classId`, loaded the first time it is asked
    // for. Fails with the reason when no library of the folder declares the
    // class, or when the one that does cannot be loaded.
    Result<const PanelClass*> find(const QString& classId);
    // As find, and checks the library against the program's table entry.
    Result<const PanelClass*> find(const ExternalControl& control);

    // For a window about to create panels: the class, or nullptr after the
    // failure has been reported (only the first time for each class) through
    // the error reporter in the program's language.
    const PanelClass* require(Arvendo& app, const ExternalControl& control);

    // Class identifiers declared by the libraries of the folder (read from
    // their metadata without loading them).
    QStringList availableClassIds() const;

    // Why the last find failed, for a report in the program's language.
    struct Failure {
        enum Kind { NoFolder, NotDeclared, CannotLoad, NoFactory, OtherClass, OtherVersion } kind;
        QString subject;  // the folder or the library file
        QString detail;   // the class identifier, the loader's reason or the class made
    };
    static QString failureText(uint8_t idioma, const Failure& f);

private:
    struct Candidate {
        QString fileName;
        QJsonObject metaData;
    };
    std::optional<Candidate> locate(const QString& classId) const;
    ErrorInfo fail(Failure f);

    QString folder_;
    std::map<QString, std::unique_ptr<PanelClass>> loaded_;
    std::vector<std::unique_ptr<QPluginLoader>> loaders_;
    QSet<QString> reported_;
    std::optional<Failure> lastFailure_;
};

// The text that reports a failed library, in language `idioma` (1 Castilian,
// 2 English); `reason` in the same language.
QString missingLibraryText(uint8_t idioma, const ExternalControl& control, const QString& reason);

}  // namespace vk::panels
