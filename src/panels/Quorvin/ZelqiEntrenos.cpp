/*
 * Shows one lane's practice on a panel: a list of lap lines, a lane button and labels for count,
 * times, position and name. The constructor creates the widgets, registers the named members and
 * then sets the starting values through them, so start-up and later writes take the same path.
 * Size comes from two classes that work together: Ample places the elements and picks the column
 * of list heights, Alt picks the row and the number of lines. Ample therefore applies Alt again
 * after each change, and Add keeps the list within the line limit Alt has set.
 */
#include "ZelqiEntrenos.h"

#include "ElementRow.h"

namespace vk::panels {

namespace {

constexpr auto C = Qt::AlignHCenter;
using B = LabelRow;

// Positions and font sizes in these rows hold only until the constructor writes Ample, which
// places all seven elements from kAmple: this label goes from 14.25 points to 9.75.
const LabelRow kLblVueltas{"lblVueltas", "000", "0", Bgr::Green, B::Colour, Bgr::Black, 60, 360, 435, 255, "Arial", 14.25, false, C, true};
const LabelRow kLblFast{"lblFast", "0.00.000", "0", Bgr::Green, B::Colour, Bgr::Black, 480, 360, 1095, 255, "Arial", 14.25, false, C, true};
const LabelRow kLblPosicion{"lblPosicion", "32", "1", Bgr::Cyan, B::Colour, Bgr::Black, 1260, 120, 315, 255, "Courier New", 14.25, false, C, true};
const LabelRow kLblTiempo{"lblTiempo", "9.99.999", "0", Bgr::Yellow, B::Colour, Bgr::Black, 60, 540, 1515, 375, "Arial", 24, true, C, true};
const LabelRow kLblNombre{"lblNombre", "Nombre Apellido", "", Bgr::Green, B::Colour, Bgr::Black, 60, 900, 1515, 435, "Arial", 12, false, C, true};
const LabelRow kCmdCarril{"cmdCarril", "32", "", std::nullopt, B::System, 0, 60, 60, 675, 315, "Arial", 15.75, true, C, true};
const LabelRow kLstVueltas{"lstVueltas", "", "", Bgr::Cyan, B::Colour, Bgr::Black, 60, 1320, 1515, 1980, "Courier", 12, false, C, true};

// Height classes: line limit and list height for each width class.
struct AltRow {
    uint8_t limit;
    int height[3];
};
// Each height is the line limit times the line height of the width class, plus 30 twips: 10 lines
// of 240 need 2400, hence 2430. A change to a limit or to kLineTwips needs new heights here.
const AltRow kAlt[4] = {
    {6, {1200, 1470, 1830}},
    {10, {1980, 2430, 3030}},
    {15, {2955, 3630, 4530}},
    {20, {3930, 4830, 6030}},
};
// List line height of each width class.
const int kLineTwips[3] = {195, 240, 300};

struct Place {
    int left, top, width, height;
    double points;
};
// Width classes: the elements in the order lstVueltas, cmdCarril,
// lblVueltas, lblFast, lblPosicion, lblTiempo, lblNombre.
const Place kAmple[3][7] = {
    {{60, 1320, 1515, 1980, 9.75},
     {60, 60, 675, 315, 14.25},
     {60, 360, 435, 255, 9.75},
     {480, 360, 1095, 255, 9.75},
     {1260, 120, 315, 255, 9.75},
     {60, 540, 1515, 375, 18},
     {60, 900, 1515, 435, 8.25}},
    {{60, 1500, 1695, 1950, 12},
     {60, 60, 675, 315, 14.25},
     {60, 360, 675, 255, 12},
     {720, 360, 1035, 255, 12},
     {1380, 120, 375, 255, 12},
     {60, 600, 1695, 435, 20.25},
     {60, 1020, 1695, 495, 9.75}},
    {{60, 1740, 2235, 1830, 15},
     {60, 60, 675, 375, 15.75},
     {60, 420, 675, 315, 14.25},
     {720, 420, 1575, 375, 14.25},
     {1920, 120, 375, 315, 14.25},
     {60, 720, 2235, 495, 24},
     {60, 1200, 2235, 555, 12}},
};

}  // namespace

ZelqiEntrenos::ZelqiEntrenos(QWidget* parent) : CorePanel(parent)
{
    setObjectName(QStringLiteral("ZelqiEntrenos"));
    paintPanel(Bgr::DarkGrey);

    lstVueltas = new PanelList(QString(), this);
    applyRow(lstVueltas, kLstVueltas);
    // Neither the list nor the button takes the keyboard focus, so a click on them leaves it where
    // it was.
    lstVueltas->setFocusPolicy(Qt::NoFocus);
    lstVueltas->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    carrilButton = new QPushButton(QStringLiteral("32"), this);
    carrilButton->setFocusPolicy(Qt::NoFocus);
    carrilButton->setStyleSheet(QStringLiteral("padding: 0px;"));
    applyRow(carrilButton, kCmdCarril);
    cmdCarril = carrilButton;
    lblVueltas = makeLabel(this, kLblVueltas);
    lblFast = makeLabel(this, kLblFast);
    lblPosicion = makeLabel(this, kLblPosicion);
    lblTiempo = makeLabel(this, kLblTiempo);
    lblNombre = makeLabel(this, kLblNombre);
    for (auto* l : {lblVueltas, lblFast, static_cast<QLabel*>(lblPosicion), lblTiempo, lblNombre}) l->setWordWrap(false);
    // A press on the lane button is passed on as the panel's own Click signal.
    connect(carrilButton, &QPushButton::clicked, this, &LanePanel::Click);

    for (auto* l : {static_cast<PanelLabel*>(lblTiempo), static_cast<PanelLabel*>(lblFast)}) l->setShrinkToFit(true);
    // A long name takes a second line rather than losing both ends.
    lblNombre->setWordWrap(true);

    // Registration has to come before the writes below, which reach their setters by member name.
    // Names written there but not registered in addMembers, such as TiempoActivado, rely on
    // addCoreMembers.
    addCoreMembers();
    addMembers();

    // Construction, each value through its own write.
    lstVueltas->clear();
    write(QStringLiteral("Colorlista"), int(Bgr::Cyan));
    write(QStringLiteral("ColorPosicion"), int(Bgr::Cyan));
    write(QStringLiteral("ColorVueltas"), int(Bgr::Green));
    write(QStringLiteral("ColorFast"), int(Bgr::Green));
    write(QStringLiteral("ColorNombre"), int(Bgr::Green));
    write(QStringLiteral("ColorTiempo"), int(Bgr::Yellow));
    write(QStringLiteral("ColorActivado"), int(Bgr::Red));
    write(QStringLiteral("ColorDesActivado"), int(Bgr::DarkGrey));
    write(QStringLiteral("BackColor"), 0);
    write(QStringLiteral("Alt"), 1);
    // Writing Ample applies Alt 1 once more, so the panel starts with a list of 10 lines, 1980
    // twips high.
    write(QStringLiteral("Ample"), 0);
    write(QStringLiteral("TiempoActivado"), 2000);
}

void ZelqiEntrenos::addMembers()
{
    // Ties a member directly to a widget's text colour: nothing is stored apart from the widget,
    // so a read gives the colour it has at that moment.
    auto colourMember = [this](const char* name, QWidget* w) {
        addMember(QString::fromUtf8(name), Type::Long, [w]() -> Result<QVariant> { return QVariant(int(foreColor(w))); },
                  [w](const QVariant& v) -> Status {
                      setForeColor(w, uint32_t(v.toInt()));
                      return {};
                  });
    };
    colourMember("ColorNombre", lblNombre);
    colourMember("ColorVueltas", lblVueltas);
    colourMember("ColorFast", lblFast);
    colourMember("ColorPosicion", lblPosicion);
    colourMember("Colorlista", lstVueltas);

    addMember(QStringLiteral("Carril"), Type::String, [this]() -> Result<QVariant> { return QVariant(carrilButton->text()); },
              [this](const QVariant& v) -> Status {
                  carrilButton->setText(v.toString());
                  return {};
              });
    addMember(QStringLiteral("ColorDesActivado"), Type::Long,
              [this]() -> Result<QVariant> { return QVariant(int(ColorDesActivado)); },
              [this](const QVariant& v) -> Status {
                  ColorDesActivado = uint32_t(v.toInt());
                  // The new colour is painted at once, whatever the panel shows at the time.
                  paintPanel(ColorDesActivado);
                  return {};
              });
    addMember(QStringLiteral("Vueltas"), Type::Long,
              [this]() -> Result<QVariant> {
                  // The count is read from the label's tag and not from its text; an empty label
                  // counts as 0 laps.
                  if (lblVueltas->text().isEmpty()) return QVariant(0);
                  return tagNumber(lblVueltas);
              },
              [this](const QVariant& v) -> Status {
                  setVueltas(v.toInt());
                  return {};
              });
    // The colour is kept in a field besides the label, so a read does not depend on how the label
    // is coloured at the moment.
    addMember(QStringLiteral("ColorTiempo"), Type::Long, [this]() -> Result<QVariant> { return QVariant(int(ColorTiempo)); },
              [this](const QVariant& v) -> Status {
                  ColorTiempo = uint32_t(v.toInt());
                  setForeColor(lblTiempo, ColorTiempo);
                  return {};
              });
    addMember(QStringLiteral("ListaComleta"), Type::Boolean, [this]() -> Result<QVariant> { return QVariant(ListaComleta); },
              [this](const QVariant& v) -> Status {
                  // An invalid value leaves both the flag and the font as they are.
                  if (!v.isValid()) return {};
                  ListaComleta = v.toBool();
                  QFont f = lstVueltas->font();
                  f.setFamily(fontFamilyFor(ListaComleta ? QStringLiteral("Arial") : QStringLiteral("Courier")));
                  f.setStyleHint(ListaComleta ? QFont::SansSerif : QFont::Monospace);
                  lstVueltas->setFont(f);
                  lstVueltas->resize(lstVueltas->width(), twips(1980));
                  return {};
              });
    // The list answers for all six widgets on a read. The lane button is not among them and keeps
    // its system look.
    addMember(QStringLiteral("BackColor"), Type::Long, [this]() -> Result<QVariant> { return QVariant(int(backColor(lstVueltas))); },
              [this](const QVariant& v) -> Status {
                  const auto c = uint32_t(v.toInt());
                  for (QWidget* w : {static_cast<QWidget*>(lstVueltas), lblPosicion, static_cast<QWidget*>(lblVueltas),
                                     static_cast<QWidget*>(lblTiempo), static_cast<QWidget*>(lblFast),
                                     static_cast<QWidget*>(lblNombre)})
                      setBackColor(w, c);
                  return {};
              });
    addMember(QStringLiteral("Alt"), Type::Long, [this]() { return tagNumber(lstVueltas); },
              [this](const QVariant& v) -> Status {
                  setAlt(v.toInt());
                  return {};
              });
    addMember(QStringLiteral("Ample"), Type::Long, [this]() -> Result<QVariant> { return QVariant(int(Ample)); },
              [this](const QVariant& v) -> Status {
                  setAmple(v.toInt());
                  return {};
              });
}

// The height class has no field of its own: it lives as text in the list's tag. An empty tag, one
// that is no number or one outside 0..3 gives class 0, so the result can index kAlt.
int ZelqiEntrenos::currentAlt() const
{
    bool ok = false;
    const int a = tagOf(lstVueltas).toInt(&ok);
    return ok && a >= 0 && a <= 3 ? a : 0;
}

// The panel's height follows from the list's: for Alt 1 and Ample 2 it is 1740 + 3030 + 60 = 4830
// twips.
void ZelqiEntrenos::setAlt(int a)
{
    if (a >= 0 && a <= 3) {
        lstVueltas->resize(lstVueltas->width(), twips(kAlt[a].height[Ample]));
        lineLimit = kAlt[a].limit;
    } else {
        // A value out of range keeps the present class, with the list's size and the line limit
        // untouched; only the panel's height is worked out again.
        a = currentAlt();
    }
    resize(width(), lstVueltas->y() + lstVueltas->height() + twips(60));
    setTag(lstVueltas, QString::number(a));
}

void ZelqiEntrenos::setAmple(int w)
{
    if (w >= 0 && w <= 2) {
        // The order must be that of the columns in kAmple, since position is all that links a
        // widget to its place.
        QWidget* order[7] = {lstVueltas, carrilButton, lblVueltas, lblFast, lblPosicion, lblTiempo, lblNombre};
        for (int i = 0; i < 7; ++i) {
            const Place& p = kAmple[w][i];
            placeTwips(order[i], p.left, p.top, p.width, p.height);
            QFont f = order[i]->font();
            setFontPoints(f, p.points);
            order[i]->setFont(f);
        }
        lstVueltas->setRowPixels(twips(kLineTwips[w]));
        // This has to be set before Alt is written below, because setAlt picks the list height by
        // it.
        Ample = uint8_t(w);
    } else {
        Ample = 0;
    }
    resize(lstVueltas->x() + lstVueltas->width() + twips(60), height());
    // The list height from kAmple is only provisional; this replaces it with the one for the
    // current Alt and fits the panel to it. Reading the class through currentAlt keeps it across a
    // change of width.
    write(QStringLiteral("Alt"), currentAlt());
}

// The line is built from the tag of the lap count label, so Vueltas has to be written before the
// lap is added.
Status ZelqiEntrenos::Add(int32_t& Elemento)
{
    const QString line = practiceLapLine(tagOf(lblVueltas), Elemento);
    // With a limit of 10, the eleventh line pushes out the oldest. takeItem hands the item over
    // without freeing it, hence the delete.
    if (lstVueltas->count() >= lineLimit) delete lstVueltas->takeItem(0);
    lstVueltas->addItem(line);
    return {};
}

// Only the list is emptied; the labels and the lap count keep their values.
Status ZelqiEntrenos::Clear()
{
    lstVueltas->clear();
    return {};
}

}  // namespace vk::panels
