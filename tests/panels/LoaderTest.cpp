// Finding the libraries by class identifier, their metadata, late binding by
// dispatch identifier, and a missing library.
#include "PanelTestKit.h"
#include "TestKit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

// This file's own names, apart from those of the files compiled with it.
namespace loader_test {

using namespace vk;
using namespace vk::panels;
using namespace vk::panels::test;

// Checks the path from a plugin folder to a working panel: PanelLibraries finds a class by its
// identifier, PanelClass describes its members and reaches them by number, and the panel it
// creates answers by name. The failure tests build temporary folders with absent, junk or altered
// libraries. There, find hands back an error with its reason, while require also tells the user
// through the dialogs of a TestApp and returns null.
TEST(PanelLibraries, EveryLibraryDeclaresItsClassInMetadataReadWithoutLoading)
{
    PanelLibraries fresh(kPluginDir);
    const QStringList ids = fresh.availableClassIds();
    EXPECT_TRUE(ids.contains(kInterfaceId));
    EXPECT_TRUE(ids.contains(kEntrenosId));
    EXPECT_TRUE(ids.contains(kCarrilId));

    struct Row {
        // The file's base name, the program identifier and the type library name are kept apart
        // because they can differ: the library Tescal declares Carril.ZelqiCarril in a type
        // library called Carril.
        QString id, library, className, progId, typeLib, tlVersion, fileVersion, numeric;
        QStringList properties;  // from 0x68030000 upward
        QStringList methods;
    };
    const Row rows[] = {
        {kInterfaceId, "Vandrel", "ZelqiInterface", "Vandrel.ZelqiInterface", "Vandrel", "37.0", "1.01.0002", "1.1.0.2",
         {"Tamaño", "Oculto", "Posicion", "Menos", "Mas", "Fast", "Tiempo", "VueltasPasada", "Vueltas", "Piloto", "Nombre",
          "ColorDesActivado", "ColorActivado", "TiempoActivado", "Activado", "CodigoPiloto", "Dorsal", "Carril",
          "ColorFondoPiloto"},
         {"Add", "Clear"}},
        {kEntrenosId, "Quorvin", "ZelqiEntrenos", "Quorvin.ZelqiEntrenos", "Quorvin", "28.0", "1.00", "1.0.0.0",
         {"Ample", "Alt", "BackColor", "Colorlista", "ColorPosicion", "ColorFast", "ColorTiempo", "ColorVueltas",
          "ColorNombre", "ListaComleta", "Posicion", "Fast", "Tiempo", "Vueltas", "Nombre", "Carril", "ColorDesActivado",
          "ColorActivado", "TiempoActivado", "Activado"},
         {"Add", "Clear"}},
        {kCarrilId, "Tescal", "ZelqiCarril", "Carril.ZelqiCarril", "Carril", "7.0", "1.00", "1.0.0.0",
         {"Tamaño", "Oculto", "Posicion", "Menos", "Mas", "Fast", "Tiempo", "Vueltas", "Nombre", "ColorDesActivado",
          "ColorActivado", "TiempoActivado", "Activado", "Carril"},
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.library.toStdString());
        const PanelClass& c = panelClass(r.id);
        EXPECT_EQ(c.library(), r.library);
        EXPECT_EQ(c.className(), r.className);
        EXPECT_EQ(c.progId(), r.progId);
        EXPECT_EQ(QFileInfo(c.fileName()).completeBaseName(), r.library);
        const QJsonObject tl = c.metaData().value("TypeLibrary").toObject();
        EXPECT_EQ(tl.value("Name").toString(), r.typeLib);
        EXPECT_EQ(tl.value("Version").toString(), r.tlVersion);
        const QJsonObject vi = c.metaData().value("VersionInfo").toObject();
        EXPECT_EQ(vi.value("FileVersion").toString(), r.fileVersion);
        EXPECT_EQ(vi.value("NumericFileVersion").toString(), r.numeric);
        // Interface names are derived from the class name: one underscore for the default
        // interface, two for the events, so _ZelqiInterface and __ZelqiInterface.
        EXPECT_EQ(c.metaData().value("DefaultInterface").toObject().value("Name").toString(), "_" + r.className);
        const QJsonObject ev = c.metaData().value("EventInterface").toObject();
        EXPECT_EQ(ev.value("Name").toString(), "__" + r.className);
        EXPECT_EQ(ev.value("Events").toArray().at(0).toObject().value("DispId").toInt(), 1);

        const QJsonObject reg = c.metaData().value("Registration").toObject();
        EXPECT_EQ(reg.value("ThreadingModel").toString(), "Apartment");
        EXPECT_EQ(reg.value("MiscStatus").toInt(), 131473);

        // Property numbers run upward from 0x68030000 from the last declared.
        QStringList props, methods;
        for (const PanelMember& m : c.members()) {
            if (m.method) {
                methods << m.name;
                continue;
            }
            // The expected number is the base plus the count of properties seen so far, so
            // members() has to list properties in number order without gaps. Methods are skipped
            // before this point and do not use up a number. TiempoActivado, the fourteenth
            // property of ZelqiInterface, gets 0x6803000D.
            EXPECT_EQ(m.dispId, 0x68030000u + uint32_t(props.size())) << m.name.toStdString();
            props << m.name;
        }
        EXPECT_EQ(props, r.properties);
        EXPECT_EQ(methods, r.methods);

        // Every declared property is a member of the panel the library makes.
        auto p = makePanel(r.id);
        EXPECT_EQ(p->objectName(), r.className);
        for (const PanelMember& m : c.members()) {
            if (m.method) continue;
            // Reading by number ties the metadata to the real panel: a property declared in the
            // metadata but not served by the panel would fail here.
            auto v = c.read(*p, m.dispId);
            EXPECT_TRUE(v.ok()) << m.name.toStdString() << ": " << v.error().description.toStdString();
        }
        // An unknown name is an error on reading and on writing, not an empty value or a write
        // that is silently dropped.
        EXPECT_EQ(p->read("NoSuchProperty").error().number, perr::NotSupported);
        EXPECT_EQ(p->write("NoSuchProperty", 1).error().number, perr::NotSupported);
    }
}

// A dispatch number has meaning only together with its class. 0x6803000D is TiempoActivado on
// ZelqiInterface and Carril on ZelqiCarril, so a number must go through the PanelClass that
// belongs to the panel.
TEST(PanelLibraries, OneNumberIsAnotherMemberOnAnotherClass)
{
    const PanelClass& inter = panelClass(kInterfaceId);
    const PanelClass& carril = panelClass(kCarrilId);
    const PanelClass& entrenos = panelClass(kEntrenosId);
    EXPECT_EQ(inter.member(0x6803000D)->name, "TiempoActivado");
    EXPECT_EQ(carril.member(0x6803000D)->name, "Carril");
    EXPECT_EQ(inter.member("Carril")->dispId, 0x68030011u);
    EXPECT_EQ(entrenos.member("Carril")->dispId, 0x6803000Fu);
    // The same name can also differ in type: text on ZelqiEntrenos, a byte on ZelqiCarril.
    EXPECT_EQ(entrenos.member("Carril")->type, "String");
    EXPECT_EQ(carril.member("Carril")->type, "Byte");

    auto pi = makePanel(kInterfaceId);
    auto pc = makePanel(kCarrilId);
    ASSERT_TRUE(carril.write(*pc, 0x6803000D, 7).ok());
    ASSERT_TRUE(inter.write(*pi, 0x6803000D, 7).ok());
    EXPECT_EQ(get(*pc, "Carril").toInt(), 7);
    EXPECT_EQ(get(*pi, "TiempoActivado").toInt(), 7);
    // Still the value of a new panel, which shows that the write by number did not land on the
    // member called Carril.
    EXPECT_EQ(get(*pi, "Carril").toInt(), 32);

    // Methods by number: Add keeps its argument, Clear empties the list.
    ASSERT_TRUE(inter.write(*pi, inter.member("Vueltas")->dispId, 3).ok());
    int32_t t = 1234;
    // Add takes its argument through a pointer, so the called side could change it; the next check
    // holds it to leaving 1234 alone. Clear is called without one.
    ASSERT_TRUE(inter.call(*pi, 0x6003001D, &t).ok());
    EXPECT_EQ(t, 1234);
    EXPECT_EQ(listLines(*pi), QStringList{"   3 -   01.234"});
    ASSERT_TRUE(inter.call(*pi, 0x6003001E).ok());
    EXPECT_TRUE(listLines(*pi).isEmpty());
    // ZelqiCarril has no methods.
    EXPECT_EQ(carril.call(*pc, 0x6003001D, &t).error().number, perr::NotSupported);
    EXPECT_EQ(pc->Add(t).error().number, perr::NotSupported);
}

TEST(PanelLibraries, TheProgramsTableMatchesTheLibraries)
{
    PanelLibraries libs(kPluginDir);
    // The program keeps its own descriptions of these two controls; each must lead to a library
    // that gives the same program identifier.
    for (const ExternalControl* c : {&vandrelControl(), &quorvinControl()}) {
        auto r = libs.find(*c);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        EXPECT_EQ((*r)->progId(), c->progId);
    }
    // A table entry whose interfaces differ from the library's is refused.
    ExternalControl stale = vandrelControl();
    // Only the interface identifier of the copy is changed. The class identifier still matches a
    // library in the folder, so the refusal comes from comparing the interfaces and not from a
    // failed search.
    stale.defaultInterfaceId = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    auto r = libs.find(stale);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, perr::ComponentMissing);
}

TEST(PanelLibraries, AMissingLibraryIsReportedOnceAndTheRunGoesOn)
{
    // A folder with Quorvin alone and a file that is no library at all.
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QDir(kPluginDir).filePath("Quorvin.so"), dir.filePath("Quorvin.so")));
    {
        // Has the right file name but no metadata, so it offers no class identifier. It must count
        // as absent without stopping the search from reaching Quorvin.
        QFile junk(dir.filePath("Vandrel.so"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
    }
    // Each language gets a new TestApp and a new PanelLibraries, so the report that is given once
    // starts afresh on every pass.
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        vk::test::TestApp t;
        t.app.Idioma = idioma;
        PanelLibraries libs(dir.path());
        t.dialogs->answer(mb::OK);  // the missing library, told once
        EXPECT_EQ(libs.require(t.app, vandrelControl()), nullptr);
        // The second request fails in the same way but stays silent; a second message would make
        // the count below 2.
        EXPECT_EQ(libs.require(t.app, vandrelControl()), nullptr);
        ASSERT_EQ(t.dialogs->shown().size(), 1);
        const QString shown = t.dialogs->shown().at(0).text;
        EXPECT_TRUE(shown.contains("Vandrel.ZelqiInterface")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(idioma == Arvendo::English ? "The screens will show no lane panels"
                                                              : "Las pantallas se mostrarán sin paneles de carril"))
            << shown.toStdString();
        // The reason too is in the program's language.
        EXPECT_TRUE(shown.contains(idioma == Arvendo::English ? "no library in" : "ninguna librería de"))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(vandrelControl().classId)) << shown.toStdString();
        // The other library still serves.
        const PanelClass* q = libs.require(t.app, quorvinControl());
        ASSERT_NE(q, nullptr);
        // Created without a parent, so the panel has to be owned here.
        std::unique_ptr<LanePanel> p(q->create());
        set(*p, "Vueltas", 4);
        EXPECT_EQ(get(*p, "Vueltas").toInt(), 4);
        // Still the one message about Vandrel: a successful require adds none.
        EXPECT_EQ(t.dialogs->shown().size(), 1);
    }
    // No folder at all.
    vk::test::TestApp t;
    t.app.Idioma = Arvendo::English;
    // This path is never created, so the reason given is the folder itself and not a class absent
    // from it.
    PanelLibraries none(dir.filePath("nowhere"));
    t.dialogs->answer(mb::OK);
    EXPECT_EQ(none.require(t.app, quorvinControl()), nullptr);
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_TRUE(t.dialogs->shown().at(0).text.contains("the folder")) << t.dialogs->shown().at(0).text.toStdString();
    EXPECT_TRUE(t.dialogs->shown().at(0).text.contains("nowhere"));
}

TEST(PanelLibraries, EveryPropertyWriteNotifiesOnceWithItsName)
{
    for (const QString& id : {kInterfaceId, kEntrenosId, kCarrilId}) {
        const PanelClass& c = panelClass(id);
        auto p = makePanel(id);
        QSignalSpy spy(p.get(), &LanePanel::PropertyChanged);
        for (const PanelMember& m : c.members()) {
            if (m.method) continue;
            spy.clear();
            // Picks a value that fits the declared type. 1 is in range for the byte members as
            // well as the wider numbers.
            const QVariant v = m.type == "String" ? QVariant("7") : m.type == "Boolean" ? QVariant(false) : QVariant(1);
            ASSERT_TRUE(p->write(m.name, v).ok()) << m.name.toStdString();
            // One write may raise several signals, for a write can move other members too. At
            // least one must come, and the last must carry the name of the member written.
            ASSERT_GE(spy.count(), 1) << m.name.toStdString();
            EXPECT_EQ(spy.last().at(0).toString(), m.name);
        }
        // A refused value stores nothing and notifies nothing.
        spy.clear();
        EXPECT_EQ(p->write("Vueltas", QVariant::fromValue(QStringList{"x"})).error().number, perr::TypeMismatch);
        // The cast makes the shift happen in 64 bits. The result, 1099511627776, is a proper
        // number but does not fit in 32 bits, so it gives Overflow where the list above gives
        // TypeMismatch.
        EXPECT_EQ(p->write("Vueltas", qint64(1) << 40).error().number, perr::Overflow);
        EXPECT_EQ(spy.count(), 0);
    }
}

TEST(PanelLibraries, ABrokenLibraryIsReportedWithItsReason)
{
    // A copy of Vandrel whose metadata is intact but which needs a library
    // that does not exist: found by its class identifier, then refused.
    QFile original(QDir(kPluginDir).filePath("Vandrel.so"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    const QByteArray needed("libvelkor_panelcore.so");
    // Without this check a library that did not hold the name would be copied unchanged, and the
    // test would no longer be about a broken one.
    ASSERT_TRUE(bytes.contains(needed));
    // The new name differs in one letter and has the same length, so nothing else in the binary
    // moves and its metadata stays readable.
    bytes.replace(needed, QByteArray("libvelkor_panelcorX.so"));
    QTemporaryDir dir;
    QFile broken(dir.filePath("Vandrel.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(bytes);
    // Closing writes out what is still buffered; the loader must find the whole file on disk.
    broken.close();

    vk::test::TestApp t;
    t.app.Idioma = Arvendo::English;
    PanelLibraries libs(dir.path());
    // The class is still listed, because the list comes from the metadata. The fault shows only
    // when find tries to load the library.
    EXPECT_TRUE(libs.availableClassIds().contains(kInterfaceId));
    auto r = libs.find(vandrelControl());
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().description.contains("libvelkor_panelcorX.so")) << r.error().description.toStdString();
    t.dialogs->answer(mb::OK);  // the broken library, told once
    EXPECT_EQ(libs.require(t.app, vandrelControl()), nullptr);
    EXPECT_EQ(libs.require(t.app, vandrelControl()), nullptr);
    // One message after one find and two requires: find returns its error without a dialog, and
    // the second require keeps quiet.
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_TRUE(t.dialogs->shown().at(0).text.contains("Vandrel.so"));
}

}  // namespace loader_test
