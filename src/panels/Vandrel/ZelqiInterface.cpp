/*
 * Shows one competitor and keeps a list of recent laps that a click opens and closes. The
 * constructor stacks the elements from back to front, wires the clicks, registers the members and
 * writes the start values. Later values arrive through CorePanel::write, and some labels double as
 * stores that the getters read back. Vueltas has to be written before Fast and before Add, since
 * both take the lap number from the tag of lblVueltas.
 */
#include "ZelqiInterface.h"

#include "ElementRow.h"

namespace vk::panels {

namespace {

constexpr auto L = Qt::AlignLeft;
constexpr auto C = Qt::AlignHCenter;
using B = LabelRow;

// The labels, front to back.
const LabelRow kLblPiloto{"lblPiloto", "", "", Bgr::LightViolet, B::Colour, Bgr::Black, 660, 300, 3015, 315, "Arial", 12, true, L, true};
const LabelRow kLblLapFast{"lblLapFast", "Lap 9999", "0000000", Bgr::Yellow, B::Colour, Bgr::Black, 2040, 960, 1095, 255, "Arial", 12, true, C, false};
const LabelRow kLblCodigoPiloto{"lblCodigoPiloto", "", "", std::nullopt, B::System, 0, 3720, 2160, 1395, 315, nullptr, 0, false, L, false};
const LabelRow kLblFast{"lblFast", "00.000", "0000000", Bgr::Black, B::Colour, Bgr::Yellow, 2100, 960, 1035, 255, "Arial", 12, true, C, true};
const LabelRow kLblVueltasPasada{"lblVueltasPasada", "999", "", Bgr::Magenta, B::Transparent, 0, 3120, 900, 615, 375, "Arial Narrow", 15.75, true, C, true};
const LabelRow kCmdCarril{"cmdCarril", "32", "", Bgr::Silver, B::Transparent, 0, 3180, 565, 495, 435, "Arial Narrow", 18, true, C, true};
const LabelRow kLblTiempo{"lblTiempo", "00.000", "0000000", Bgr::Yellow, B::Colour, Bgr::Black, 60, 600, 2055, 615, "Arial", 27.75, true, C, true};
const LabelRow kLblVueltas{"lblVueltas", "9999", "", Bgr::Green, B::Colour, Bgr::Black, 2100, 540, 1095, 435, "Arial", 21.75, true, C, true};
// Black on black, so the text stays unreadable on the panel while the Oculto member can still
// return it.
const LabelRow kLblOculto{"lblOculto", "", "", Bgr::Black, B::Colour, Bgr::Black, 3060, 960, 615, 255, "Courier New", 8.25, false, L, true};
const LabelRow kLblDorsal{"lblDorsal", "99999", "0", Bgr::Green, B::Colour, Bgr::Black, 3960, 1080, 2415, 315, "Courier New", 14.25, false, C, false};
const LabelRow kLblMenos{"lblMenos", "-0", "0", Bgr::Green, B::Colour, Bgr::Black, 2280, 1800, 2415, 315, "Courier New", 14.25, false, C, false};
const LabelRow kLblMas{"lblMas", "+0", "0", Bgr::Green, B::Colour, Bgr::Black, 2280, 1500, 2415, 315, "Courier New", 14.25, false, C, false};
const LabelRow kLblNombre{"lblNombre", "", "", Bgr::Cyan, B::Colour, Bgr::Black, 660, 60, 3015, 555, "Arial", 12, true, L, true};
// The position button and the lap list take the system's colours.
const LabelRow kLblPosicion{"lblPosicion", "32", "32", std::nullopt, B::System, 0, 60, 60, 555, 495, "Arial Narrow", 24, true, C, true};
const LabelRow kLstVueltas{"lstVueltas", "", "", std::nullopt, B::System, 0, 0, 540, 2175, 750, "Courier New", 9.75, false, L, false};

}  // namespace

// Qt puts each new child in front of its older siblings, so moving a creation line changes what
// covers what. Members are registered once the labels exist, and written to only after that.
ZelqiInterface::ZelqiInterface(QWidget* parent) : CorePanel(parent)
{
    setObjectName(QStringLiteral("ZelqiInterface"));
    resize(twips(3930), twips(1470));
    paintPanel(Bgr::DarkGrey);

    // Built from the back, so the first row of the table ends in front.
    lblNombre = makeLabel(this, kLblNombre);
    lblMas = makeLabel(this, kLblMas);
    lblMenos = makeLabel(this, kLblMenos);
    lblDorsal = makeLabel(this, kLblDorsal);
    lblOculto = makeLabel(this, kLblOculto);
    lblVueltas = makeLabel(this, kLblVueltas);
    lblTiempo = makeLabel(this, kLblTiempo);
    // The lane element is a label here, not a button; the local pointer keeps the PanelLabel type
    // that the click connection below needs.
    auto* carril = makeLabel(this, kCmdCarril);
    cmdCarril = carril;
    lblVueltasPasada = makeLabel(this, kLblVueltasPasada);
    lblFast = makeLabel(this, kLblFast);
    lblCodigoPiloto = makeLabel(this, kLblCodigoPiloto);
    lblLapFast = makeLabel(this, kLblLapFast);
    lblPiloto = makeLabel(this, kLblPiloto);
    posButton = new QPushButton(QStringLiteral("32"), this);
    posButton->setFocusPolicy(Qt::NoFocus);
    posButton->setStyleSheet(QStringLiteral("padding: 0px;"));
    applyRow(posButton, kLblPosicion);
    lblPosicion = posButton;
    // Created last, so the open list lies over the time and lap count beneath it.
    lstVueltas = new PanelList(QString(), this);
    applyRow(lstVueltas, kLstVueltas);
    // Measured after applyRow, so that the row height fits the font of the list.
    lstVueltas->setRowPixels(QFontMetrics(lstVueltas->font()).height());
    lstVueltas->setFocusPolicy(Qt::NoFocus);
    lstVueltas->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    for (auto* l : {static_cast<PanelLabel*>(carril), static_cast<PanelLabel*>(lblNombre), lblPiloto,
                    static_cast<PanelLabel*>(lblTiempo), static_cast<PanelLabel*>(lblVueltas)})
        connect(l, &PanelLabel::clicked, this, &ZelqiInterface::elementClicked);
    connect(posButton, &QPushButton::clicked, this, &ZelqiInterface::elementClicked);
    // These two labels swap places by clicks: the best time uncovers its lap number, and the lap
    // number hides itself again. Neither click runs elementClicked, so neither toggles the list or
    // emits Click from there.
    connect(static_cast<PanelLabel*>(lblFast), &PanelLabel::clicked, this, [this] { lblLapFast->setVisible(true); });
    connect(lblLapFast, &PanelLabel::clicked, this, [this] { lblLapFast->setVisible(false); });

    for (auto* l : {static_cast<PanelLabel*>(lblTiempo), static_cast<PanelLabel*>(lblFast)}) l->setShrinkToFit(true);

    addCoreMembers();
    addMembers();

    // Creation step.
    lstVueltas->clear();
    // The two colours are stored without a repaint, and the interval starts no timer because the
    // panel isn't lit yet.
    write(QStringLiteral("ColorActivado"), int(Bgr::Red));
    write(QStringLiteral("ColorDesActivado"), int(Bgr::DarkGrey));
    write(QStringLiteral("TiempoActivado"), 2000);
    write(QStringLiteral("Tamaño"), 1);
    highlight_ = Bgr::Yellow;
    // The row puts lblLapFast at 2040 twips and lblFast at 2100. Moved to the same corner, the lap
    // number, 1095 wide against 1035, covers the best time completely when shown.
    lblLapFast->move(lblFast->pos());
}

void ZelqiInterface::addMembers()
{
    // Read back from the element's text, so text that isn't a whole number gives a type mismatch.
    addMember(QStringLiteral("Carril"), Type::Long,
              [this]() -> Result<QVariant> {
                  bool ok = false;
                  const int n = elementText(cmdCarril).trimmed().toInt(&ok);
                  if (!ok) return ErrorInfo{perr::TypeMismatch, QStringLiteral("Type mismatch")};
                  return QVariant(n);
              },
              [this](const QVariant& v) -> Status {
                  setElementText(cmdCarril, QString::number(v.toInt()));
                  return {};
              });
    // Reads return what cutName left of the name, not the full string that was written.
    addMember(QStringLiteral("Piloto"), Type::String, [this]() -> Result<QVariant> { return QVariant(lblPiloto->text()); },
              [this](const QVariant& v) -> Status {
                  setPiloto(v.toString());
                  return {};
              });
    // The colour passes through a signed Long and back to uint32_t, which keeps its 32 bits
    // unchanged.
    addMember(QStringLiteral("ColorFondoPiloto"), Type::Long,
              [this]() -> Result<QVariant> { return QVariant(int(backColor(lblPiloto))); },
              [this](const QVariant& v) -> Status {
                  setBackColor(lblPiloto, uint32_t(v.toInt()));
                  return {};
              });
    addMember(QStringLiteral("Dorsal"), Type::Long,
              [this]() -> Result<QVariant> {
                  bool ok = false;
                  const int n = lblDorsal->text().trimmed().toInt(&ok);
                  if (!ok) return ErrorInfo{perr::TypeMismatch, QStringLiteral("Type mismatch")};
                  return QVariant(n);
              },
              [this](const QVariant& v) -> Status {
                  lblDorsal->setText(QString::number(v.toInt()));
                  return {};
              });
    addMember(QStringLiteral("CodigoPiloto"), Type::Long,
              [this]() -> Result<QVariant> {
                  // An empty label means no code yet and reads as 0; without this check toInt
                  // would fail on it and give a type mismatch.
                  if (lblCodigoPiloto->text().isEmpty()) return QVariant(0);
                  bool ok = false;
                  const int n = lblCodigoPiloto->text().trimmed().toInt(&ok);
                  if (!ok) return ErrorInfo{perr::TypeMismatch, QStringLiteral("Type mismatch")};
                  return QVariant(n);
              },
              [this](const QVariant& v) -> Status {
                  lblCodigoPiloto->setText(QString::number(v.toInt()));
                  return {};
              });
    addMember(QStringLiteral("VueltasPasada"), Type::Long,
              [this]() -> Result<QVariant> {
                  // The number is kept in the tag because the visible text comes from countText
                  // and need not parse back. An empty tag reads as 0.
                  if (tagOf(lblVueltasPasada).isEmpty()) return QVariant(0);
                  return tagNumber(lblVueltasPasada);
              },
              [this](const QVariant& v) -> Status {
                  setTag(lblVueltasPasada, QString::number(v.toInt()));
                  lblVueltasPasada->setText(countText(v.toInt()));
                  return {};
              });
    // Oculto is handed over by reference and the setter keeps that reference, so it must be a
    // field that lives as long as the members.
    addHandCountMembers(lblMas, lblMenos, lblOculto, Oculto);
    addMember(QStringLiteral("Tamaño"), Type::Byte, [this]() -> Result<QVariant> { return QVariant(int(Tamano)); },
              [this](const QVariant& v) -> Status {
                  // Stores the clamped size only; unlike in ZelqiCarril, a write moves no element.
                  Tamano = clampSizePreset(v.toInt());
                  return {};
              });
}

// Decides on the text after cutName, so a name cut to nothing also hides the label. When shown, it
// spans 300 to 615 twips and covers the lower part of lblNombre, which spans 60 to 615; hidden, it
// leaves the name its full height.
void ZelqiInterface::setPiloto(const QString& s)
{
    lblPiloto->setText(cutName(s));
    if (!lblPiloto->text().isEmpty()) {
        placeTwips(lblPiloto, 660, 300, 3015, 315);
        lblPiloto->setVisible(true);
        lblPiloto->raise();
    } else {
        lblPiloto->setVisible(false);
    }
}

// Also reached when CorePanel::setTiempo finds a new best lap and writes Fast. The lap number is
// whatever Vueltas holds at that moment: with Vueltas at 12 the label reads "Lap 12", so a count
// written afterwards comes too late.
void ZelqiInterface::setFast(int32_t v)
{
    CorePanel::setFast(v);
    lblLapFast->setText(QStringLiteral("Lap ") + tagOf(lblVueltas));
}

// Called when the flash timer runs out, which brings the best time back into view if its lap
// number was open.
void ZelqiInterface::flashEnded() { lblLapFast->setVisible(false); }

void ZelqiInterface::elementClicked()
{
    Q_EMIT Click();
    // isHidden tells whether the list itself was hidden; isVisible would also be false while a
    // parent isn't shown, and the toggle would then go wrong. Directly connected Click handlers
    // run before the list changes.
    lstVueltas->setVisible(lstVueltas->isHidden());
}

// Newest lap first. A full list drops its last row before the insert, so the count never passes
// kInterfaceLapLines. takeItem hands the row to the caller, hence the delete. The lap number comes
// from the tag, so Vueltas must already hold the new count.
Status ZelqiInterface::Add(int32_t& Elemento)
{
    const QString line = interfaceLapLine(tagOf(lblVueltas), Elemento);
    if (lstVueltas->count() >= kInterfaceLapLines) delete lstVueltas->takeItem(lstVueltas->count() - 1);
    lstVueltas->insertItem(0, line);
    return {};
}

// Empties the lap list only; counts, times and the best lap stay as they are.
Status ZelqiInterface::Clear()
{
    lstVueltas->clear();
    return {};
}

}  // namespace vk::panels
