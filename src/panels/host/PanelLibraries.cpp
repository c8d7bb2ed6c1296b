/*
 * Finds the control libraries in a folder and gives the host their classes by class identifier.
 * Searching reads just the plugin metadata; find() then loads the match, checks its factory
 * against that metadata and keeps the loader and the PanelClass, so later calls return the same
 * object. A PanelClass looks up a dispatch id in the member table from the metadata and forwards
 * the read, write or call to the panel by name. Each failure in find() passes through fail(),
 * which records it so that require() can word it in the user's language.
 */
#include "PanelLibraries.h"

#include "Arvendo.h"
#include "TrataError.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLibrary>
#include <QPluginLoader>

namespace vk::panels {

namespace {

const QString kIid = QStringLiteral(VelkorLanePanelFactory_iid);

// Qt puts the plugin's own JSON under "MetaData", beside the IID. If it is absent the result is an
// empty object, and lookups in it give empty texts.
QJsonObject userData(const QJsonObject& pluginMeta) { return pluginMeta.value(QStringLiteral("MetaData")).toObject(); }

// Identifiers compare without regard to letter case or surrounding blanks; the braces still count.
QString normalisedId(const QString& id) { return id.trimmed().toUpper(); }

}  // namespace

// Built once, on the first call. Apart from the library name, these values are compared with the
// library's metadata in find(), so the two must change together.
const ExternalControl& vandrelControl()
{
    static const ExternalControl c{
        QStringLiteral("{96F1F214-EB73-47B9-9206-6875C510E771}"), QStringLiteral("{B3A40DF8-C4A6-4C77-8C32-54BF345CE387}"),
        QStringLiteral("{B7CE919C-0290-4A67-A290-E89AA1344518}"), QStringLiteral("Vandrel"),
        QStringLiteral("Vandrel.ZelqiInterface"), QStringLiteral("ZelqiInterface")};
    return c;
}

const ExternalControl& quorvinControl()
{
    static const ExternalControl c{
        QStringLiteral("{3952DCC8-0743-4DC5-B4CE-6050F18E99E1}"), QStringLiteral("{52B90AD1-CBDC-4A4E-A4F5-2D39C4C6CA60}"),
        QStringLiteral("{88BF4A4B-582D-4071-9810-2ED596ACA223}"), QStringLiteral("Quorvin"),
        QStringLiteral("Quorvin.ZelqiEntrenos"), QStringLiteral("ZelqiEntrenos")};
    return c;
}

// --- PanelClass ---

PanelClass::PanelClass(QString fileName, QJsonObject metaData, LanePanelFactory* factory)
    : fileName_(std::move(fileName)), meta_(std::move(metaData)), factory_(factory)
{
    for (const auto& v : meta_.value(QStringLiteral("Members")).toArray()) {
        const QJsonObject m = v.toObject();
        PanelMember pm;
        // Base 0 accepts a prefix: "0x10" gives 16. The id must be a JSON string, since toString()
        // on a JSON number is empty and would give 0.
        pm.dispId = m.value(QStringLiteral("DispId")).toString().toUInt(nullptr, 0);
        pm.name = m.value(QStringLiteral("Name")).toString();
        // Any other kind, or none, makes the member a property.
        pm.method = m.value(QStringLiteral("Kind")).toString() == QLatin1String("Method");
        pm.type = m.value(QStringLiteral("Type")).toString();
        members_.append(pm);
    }
}

QString PanelClass::classId() const { return meta_.value(QStringLiteral("ClassId")).toString(); }
QString PanelClass::className() const { return meta_.value(QStringLiteral("ClassName")).toString(); }
QString PanelClass::progId() const { return meta_.value(QStringLiteral("ProgId")).toString(); }
QString PanelClass::library() const { return meta_.value(QStringLiteral("Library")).toString(); }

// The pointer leads into members_, so it must not outlive this PanelClass. An unknown id gives
// null, which read, write and call answer with NotSupported.
const PanelMember* PanelClass::member(uint32_t dispId) const
{
    for (const auto& m : members_)
        if (m.dispId == dispId) return &m;
    return nullptr;
}

// The name must match exactly, including case.
const PanelMember* PanelClass::member(const QString& name) const
{
    for (const auto& m : members_)
        if (m.name == name) return &m;
    return nullptr;
}

// The factory belongs to the loaded plugin instance, so the library has to stay in memory for this
// call.
LanePanel* PanelClass::create(QWidget* parent) const { return factory_->create(parent); }

namespace {
Status unknownMember() { return Status::fail(perr::NotSupported, QStringLiteral("Object doesn't support this property or method")); }
}  // namespace

Result<QVariant> PanelClass::read(const LanePanel& panel, uint32_t dispId) const { return read(panel, member(dispId)); }

Status PanelClass::write(LanePanel& panel, uint32_t dispId, const QVariant& value) const
{
    return write(panel, member(dispId), value);
}

Status PanelClass::call(LanePanel& panel, uint32_t dispId, int32_t* Elemento) const
{
    return call(panel, member(dispId), Elemento);
}

Result<QVariant> PanelClass::read(const LanePanel& panel, const PanelMember* m) const
{
    // The metadata decides before the panel is asked: an unknown member or a method cannot be
    // read.
    if (!m || m->method) return unknownMember().error();
    return panel.read(m->name);
}

Status PanelClass::write(LanePanel& panel, const PanelMember* m, const QVariant& value) const
{
    if (!m || m->method) return unknownMember();
    return panel.write(m->name, value);
}

Status PanelClass::call(LanePanel& panel, const PanelMember* m, int32_t* Elemento) const
{
    if (!m || !m->method) return unknownMember();
    // Add and Clear are the methods a LanePanel offers; any other method in the metadata ends in
    // NotSupported below.
    if (m->name == QLatin1String("Add")) {
        // Add takes a reference, so a null argument is refused before it is dereferenced.
        if (!Elemento) return Status::fail(perr::NotSupported, QStringLiteral("Argument not optional"));
        return panel.Add(*Elemento);
    }
    if (m->name == QLatin1String("Clear")) return panel.Clear();
    return unknownMember();
}

// --- PanelLibraries ---

PanelLibraries::PanelLibraries(QString folder) : folder_(std::move(folder)) {}

// Loaded libraries stay in memory until the process ends: panels made by
// them may still exist when this object goes.
PanelLibraries::~PanelLibraries() = default;

QString PanelLibraries::defaultFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"));
}

// Lists the identifiers as the metadata spells them, in file name order. A missing folder gives an
// empty list.
QStringList PanelLibraries::availableClassIds() const
{
    QStringList ids;
    const QDir dir(folder_);
    for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
        // isLibrary judges by the file suffix alone; whether the file is a panel library shows in
        // its IID below.
        if (!QLibrary::isLibrary(f)) continue;
        QPluginLoader probe(dir.filePath(f));
        const QJsonObject meta = probe.metaData();
        if (meta.value(QStringLiteral("IID")).toString() != kIid) continue;
        ids << userData(meta).value(QStringLiteral("ClassId")).toString();
    }
    return ids;
}

// If two libraries declare the same class, the first by file name wins.
std::optional<PanelLibraries::Candidate> PanelLibraries::locate(const QString& classId) const
{
    const QDir dir(folder_);
    for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
        if (!QLibrary::isLibrary(f)) continue;
        const QString path = dir.filePath(f);
        QPluginLoader probe(path);
        const QJsonObject meta = probe.metaData();  // reads the file, loads nothing
        if (meta.value(QStringLiteral("IID")).toString() != kIid) continue;
        const QJsonObject data = userData(meta);
        if (normalisedId(data.value(QStringLiteral("ClassId")).toString()) == normalisedId(classId))
            return Candidate{path, data};
    }
    return std::nullopt;
}

// Successes are cached under the normalised identifier; failures are not, so a later call searches
// the folder again.
Result<const PanelClass*> PanelLibraries::find(const QString& classId)
{
    const QString key = normalisedId(classId);
    // A class already loaded is returned without looking at the folder.
    if (auto it = loaded_.find(key); it != loaded_.end()) return static_cast<const PanelClass*>(it->second.get());
    const QString folder = QDir::toNativeSeparators(folder_);
    if (!QDir(folder_).exists()) return fail({Failure::NoFolder, folder, {}});
    auto c = locate(classId);
    if (!c) return fail({Failure::NotDeclared, folder, classId});
    auto loader = std::make_unique<QPluginLoader>(c->fileName);
    QObject* instance = loader->instance();
    const QString file = QDir::toNativeSeparators(c->fileName);
    if (!instance) return fail({Failure::CannotLoad, file, loader->errorString()});  // names the file and the reason
    // The cast works on the interface declared with Q_DECLARE_INTERFACE. The plugin instance keeps
    // ownership of the factory.
    auto* factory = qobject_cast<LanePanelFactory*>(instance);
    if (!factory) return fail({Failure::NoFactory, file, {}});
    // The metadata was read without running the library; here the factory itself must confirm the
    // class name.
    if (factory->className() != c->metaData.value(QStringLiteral("ClassName")).toString())
        return fail({Failure::OtherClass, file, factory->className()});
    auto pc = std::make_unique<PanelClass>(c->fileName, c->metaData, factory);
    // Taken before the move below empties pc; the object itself stays where it is.
    const PanelClass* result = pc.get();
    loaded_.emplace(key, std::move(pc));
    loaders_.push_back(std::move(loader));
    return result;
}

// Adds an identity check to the search by class: both interface identifiers, the ProgId and the
// class name must agree. A class that fails it stays loaded, and the search by identifier alone
// still returns it.
Result<const PanelClass*> PanelLibraries::find(const ExternalControl& control)
{
    auto r = find(control.classId);
    if (!r.ok()) return r;
    const QJsonObject& m = (*r)->metaData();
    const QString def = m.value(QStringLiteral("DefaultInterface")).toObject().value(QStringLiteral("Id")).toString();
    const QString ev = m.value(QStringLiteral("EventInterface")).toObject().value(QStringLiteral("Id")).toString();
    if (normalisedId(def) != normalisedId(control.defaultInterfaceId) ||
        normalisedId(ev) != normalisedId(control.eventInterfaceId) || (*r)->progId() != control.progId ||
        (*r)->className() != control.className)
        return fail({Failure::OtherVersion, QDir::toNativeSeparators((*r)->fileName()), control.progId});
    return r;
}

// Returns null when the control cannot be used, so callers must test the result. The user is told
// once per class identifier, however often a screen asks.
const PanelClass* PanelLibraries::require(Arvendo& app, const ExternalControl& control)
{
    auto r = find(control);
    if (r.ok()) return *r;
    const QString key = normalisedId(control.classId);
    if (!reported_.contains(key)) {
        // Marked before the report goes out, so a call made during the report does not raise a
        // second one.
        reported_.insert(key);
        // The error in r is worded in English; the recorded failure is worded again in the
        // program's language.
        const QString reason = lastFailure_ ? failureText(app.Idioma, *lastFailure_) : r.error().description;
        TrataError(app, ErrorInfo{perr::ComponentMissing, missingLibraryText(app.Idioma, control, reason)});
    }
    return nullptr;
}

// Records the failure and returns its English wording, so every early return in find() leaves
// both.
ErrorInfo PanelLibraries::fail(Failure f)
{
    lastFailure_ = f;
    return ErrorInfo{perr::ComponentMissing, failureText(Arvendo::English, f)};
}

// The subject is the folder for NoFolder and NotDeclared and the library file for the others. Any
// language but English gets Spanish.
QString PanelLibraries::failureText(uint8_t idioma, const Failure& f)
{
    const bool en = idioma == Arvendo::English;
    switch (f.kind) {
    case Failure::NoFolder:
        return (en ? QStringLiteral("the folder %1 does not exist") : QStringLiteral("no existe la carpeta %1")).arg(f.subject);
    case Failure::NotDeclared:
        // Giving both values to one arg() fills them in a single pass, so a "%2" inside a path is
        // not taken for a place.
        return (en ? QStringLiteral("no library in %1 declares the class %2")
                   : QStringLiteral("ninguna librería de %1 declara la clase %2"))
            .arg(f.subject, f.detail);
    case Failure::CannotLoad:
        return (en ? QStringLiteral("%1 cannot be loaded (%2)") : QStringLiteral("no se puede cargar %1 (%2)"))
            .arg(f.subject, f.detail);
    case Failure::NoFactory:
        return (en ? QStringLiteral("%1 has no lane panel factory") : QStringLiteral("%1 no crea paneles de carril"))
            .arg(f.subject);
    case Failure::OtherClass:
        return (en ? QStringLiteral("%1 makes %2, not the class its metadata declares")
                   : QStringLiteral("%1 crea %2, no la clase que declara"))
            .arg(f.subject, f.detail);
    case Failure::OtherVersion:
        return (en ? QStringLiteral("%1 is not the version of %2 this program was built for")
                   : QStringLiteral("%1 no es la versión de %2 para la que se hizo este programa"))
            .arg(f.subject, f.detail);
    }
    return {};
}

// The reason lands in mid-sentence after a colon, which is why the texts of failureText have no
// full stop.
QString missingLibraryText(uint8_t idioma, const ExternalControl& control, const QString& reason)
{
    if (idioma == Arvendo::English)
        return QStringLiteral("The lane panel library %1 (%2) cannot be used: %3. The screens will show no lane panels.")
            .arg(control.library, control.progId, reason);
    return QStringLiteral("No se puede usar la librería de paneles de carril %1 (%2): %3. Las pantallas se mostrarán sin "
                          "paneles de carril.")
        .arg(control.library, control.progId, reason);
}

}  // namespace vk::panels
