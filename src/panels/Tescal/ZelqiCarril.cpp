/*
 * Builds a lane tile from a table of label rows and lays it out in one of three sizes. The
 * constructor makes the elements, registers the named members and then sets the start values
 * through write, so they pass the same conversion and setters as values from outside. A size
 * written to Tamaño goes through clampSizePreset to applyPreset, which places all nine elements.
 * Times and counts use the setters of CorePanel; as tracksBestLap is false here, a written Tiempo
 * neither recolours the labels nor updates Fast.
 */
#include "ZelqiCarril.h"

#include "ElementRow.h"

namespace vk::panels {

namespace {

constexpr auto L = Qt::AlignLeft;
constexpr auto C = Qt::AlignHCenter;
using B = LabelRow;
const char* const kFace = "Courier New";

// Design places; the creation step lays out preset 1 over them.
const LabelRow kCmdCarril{"cmdCarril", "1", "", std::nullopt, B::System, 0, 60, 60, 495, 435, kFace, 20, true, C, true};
const LabelRow kLblPosicion{"lblPosicion", "32", "1", Bgr::Cyan, B::Colour, Bgr::Black, 240, 540, 315, 255, kFace, 10, false, C, true};
const LabelRow kLblMenos{"lblMenos", "-0", "0", Bgr::Green, B::Colour, Bgr::Black, 600, 600, 1575, 195, kFace, 10, false, C, true};
const LabelRow kLblMas{"lblMas", "+0", "0", Bgr::Green, B::Colour, Bgr::Black, 600, 420, 1575, 195, kFace, 10, false, C, true};
const LabelRow kLblFast{"lblFast", "00.00.000", "0000000", Bgr::Green, B::Colour, Bgr::Black, 2160, 540, 1815, 255, kFace, 12, false, C, true};
const LabelRow kLblTiempo{"lblTiempo", "00.00.000", "0000000", Bgr::Yellow, B::Colour, Bgr::Black, 2160, 240, 1815, 315, kFace, 16, true, C, true};
const LabelRow kLblVueltas{"lblVueltas", "99999", "", Bgr::Green, B::Colour, Bgr::Black, 3000, 60, 975, 255, kFace, 10, false, C, true};
const LabelRow kLblNombre{"lblNombre", "Nombre Apellido Segundo", "", Bgr::Cyan, B::Colour, Bgr::Black, 600, 60, 2415, 195, kFace, 8, false, L, true};
// Black on black: the label has a place in the layout, but its text can't be read on the panel.
// The Oculto member gives it back.
const LabelRow kLblOculto{"lblOculto", "", "", Bgr::Black, B::Colour, Bgr::Black, 600, 240, 2415, 195, kFace, 8.25, false, L, true};

// Lengths are in twips, 1440 to the inch. A size of 0 keeps whatever font the element has at that
// moment, as for lblOculto in preset 1.
struct Place {
    int left, top, width, height;
    int points;  // 0: unchanged
};
// Presets 1 to 3, elements in the order cmdCarril, lblNombre, lblVueltas,
// lblTiempo, lblFast, lblPosicion, lblMas, lblMenos, lblOculto.
const Place kPresets[3][9] = {
    {{60, 60, 495, 435, 20}, {600, 60, 2415, 195, 8}, {3000, 60, 975, 255, 10}, {2160, 240, 1815, 315, 16},
     {2160, 540, 1815, 255, 12}, {240, 540, 315, 255, 10}, {600, 420, 1575, 195, 10}, {600, 600, 1575, 195, 10},
     {600, 240, 2415, 195, 0}},
    {{60, 60, 555, 495, 22}, {660, 60, 3495, 255, 10}, {3420, 60, 1095, 255, 12}, {2580, 300, 1935, 375, 18},
     {2580, 660, 1935, 315, 14}, {240, 660, 375, 315, 14}, {660, 480, 1935, 255, 12}, {660, 720, 1935, 255, 12},
     {660, 300, 2475, 195, 10}},
    {{60, 60, 615, 555, 24}, {780, 60, 3495, 315, 12}, {4260, 60, 1215, 315, 14}, {3180, 360, 2295, 435, 20},
     {3180, 780, 2295, 315, 16}, {240, 720, 435, 375, 16}, {780, 480, 2415, 315, 14}, {780, 780, 2415, 315, 14},
     {780, 360, 2475, 195, 10}},
};

}  // namespace

// The labels must exist before addMembers, which captures some of their pointers by value, and the
// members before the first write, which refuses an unknown name.
ZelqiCarril::ZelqiCarril(QWidget* parent) : CorePanel(parent)
{
    setObjectName(QStringLiteral("ZelqiCarril"));
    resize(twips(6255), twips(2490));
    paintPanel(Bgr::DarkGrey);

    carrilButton = new QPushButton(QStringLiteral("1"), this);
    carrilButton->setFocusPolicy(Qt::NoFocus);
    carrilButton->setStyleSheet(QStringLiteral("padding: 0px;"));
    applyRow(carrilButton, kCmdCarril);
    cmdCarril = carrilButton;
    lblPosicion = makeLabel(this, kLblPosicion);
    lblMenos = makeLabel(this, kLblMenos);
    lblMas = makeLabel(this, kLblMas);
    lblFast = makeLabel(this, kLblFast);
    lblTiempo = makeLabel(this, kLblTiempo);
    lblVueltas = makeLabel(this, kLblVueltas);
    lblNombre = makeLabel(this, kLblNombre);
    lblOculto = makeLabel(this, kLblOculto);
    // Where the presets overlap elements, the name lies under the lap count
    // (preset 2 runs it under the count) and the hidden value under all.
    lblNombre->lower();
    // The last widget lowered ends at the very back, so this must follow the name. In preset 1
    // lblOculto spans 600 to 3015 twips and, built last, would otherwise cover the left part of
    // lblTiempo, which starts at 2160.
    lblOculto->lower();
    connect(carrilButton, &QPushButton::clicked, this, &LanePanel::Click);

    // The casts hold because makeLabel built both labels above as PanelLabel.
    for (auto* l : {static_cast<PanelLabel*>(lblTiempo), static_cast<PanelLabel*>(lblFast)}) l->setShrinkToFit(true);

    addCoreMembers();
    addMembers();

    write(QStringLiteral("ColorActivado"), int(Bgr::Red));
    write(QStringLiteral("ColorDesActivado"), int(Bgr::DarkGrey));
    write(QStringLiteral("TiempoActivado"), 2000);
    // Lays out preset 1 through the setter, so Tamano and the places agree from the start.
    write(QStringLiteral("Tamaño"), 1);
}

void ZelqiCarril::addMembers()
{
    addMember(QStringLiteral("Carril"), Type::Byte,
              [this]() -> Result<QVariant> {
                  // The button text is the store for the lane number, so the getter has to parse
                  // it and check the Byte range itself.
                  bool ok = false;
                  const int n = carrilButton->text().trimmed().toInt(&ok);
                  if (!ok) return ErrorInfo{perr::TypeMismatch, QStringLiteral("Type mismatch")};
                  if (n < 0 || n > 255) return ErrorInfo{perr::Overflow, QStringLiteral("Overflow")};
                  return QVariant(n);
              },
              [this](const QVariant& v) -> Status {
                  carrilButton->setText(QString::number(v.toInt()));
                  return {};
              });
    addHandCountMembers(lblMas, lblMenos, lblOculto, Oculto);
    addMember(QStringLiteral("Tamaño"), Type::Byte, [this]() -> Result<QVariant> { return QVariant(int(Tamano)); },
              [this](const QVariant& v) -> Status {
                  // The clamped value is kept, so a read gives the size in use, not always the
                  // number written.
                  Tamano = clampSizePreset(v.toInt());
                  applyPreset(Tamano);
                  return {};
              });
}

void ZelqiCarril::applyPreset(uint8_t preset)
{
    // Must follow the column order of kPresets, or elements get each other's places. Preset 2
    // reads row 1 and gives carrilButton 555 by 495 twips at 22 points. The preset must be 1 to 3,
    // as nothing here checks the index.
    QWidget* order[9] = {carrilButton, lblNombre, lblVueltas, lblTiempo, lblFast, lblPosicion, lblMas, lblMenos, lblOculto};
    for (int i = 0; i < 9; ++i) {
        const Place& p = kPresets[preset - 1][i];
        placeTwips(order[i], p.left, p.top, p.width, p.height);
        if (p.points > 0) {
            QFont f = order[i]->font();
            setFontPoints(f, p.points);
            order[i]->setFont(f);
        }
    }
}

}  // namespace vk::panels
