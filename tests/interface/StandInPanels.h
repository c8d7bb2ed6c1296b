/*
 * Implements the lane panel interface with plain Qt labels and supplies such panels through a
 * factory. The setters keep the raw number in a public field and, where the value is shown, write
 * its text into a label, so a test can check either one. A time passed in can also lower the best
 * time, and the activated state repaints the background. The factory hands each panel to its
 * caller together with its frame and keeps a plain pointer to it for the test.
 */
#pragma once
// A plain stand-in for the lane panel library in the screen's tests and
// pictures: a dark box with the position, the name, the laps and the times,
// red while lit.
#include "frmInter32.h"

#include <QFrame>
#include <QLabel>

namespace vk::iface::test {

class StandInPanel : public InterfacePanel {
public:
    // The frame belongs to its Qt parent and the labels belong to the frame, so this class deletes
    // none of them. The frame must exist before the first call of label(), which uses it as
    // parent.
    explicit StandInPanel(QWidget* parent)
    {
        box = new QFrame(parent);
        box->setAutoFillBackground(true);
        pos = label(5, 5, 36, 34, 20, "white");
        name = label(44, 4, 200, 18, 10, "cyan");
        pilot = label(44, 22, 200, 16, 9, "#ffc0ff");
        time = label(4, 40, 136, 40, 22, "yellow");
        laps = label(142, 36, 70, 30, 18, "#00ff00");
        best = label(140, 64, 70, 18, 10, "black");

        lane = label(212, 38, 34, 28, 14, "silver");
        paint();
    }
    int32_t Carril() const override { return carril; }
    void setCarril(int32_t v) override { carril = v; lane->setText(QString::number(v)); }
    QString Nombre() const override { return name->text(); }
    void setNombre(const QString& v) override { name->setText(v.left(23)); }
    void setPiloto(const QString& v) override { pilot->setText(v.left(23)); }
    int32_t Dorsal() const override { return dorsal; }
    void setDorsal(int32_t v) override { dorsal = v; }
    void setCodigoPiloto(int32_t v) override { codigo = v; }
    void setPosicion(int32_t v) override { posicion = v; pos->setText(v ? QString::number(v) : QString()); }
    void Clear() override { list.clear(); }
    int32_t Vueltas() const override { return vueltas; }
    void setVueltas(int32_t v) override { vueltas = v; laps->setText(v ? QString::number(v) : QString()); }
    int32_t Tiempo() const override { return tiempo; }
    // A time other than 0 becomes the best time if there is none yet or if it is lower: 4512 then
    // 4321 leaves fast at 4321, and a later 5003 changes only the time. 0 blanks the time and
    // leaves the best one alone.
    void setTiempo(int32_t v) override
    {
        tiempo = v;
        time->setText(timeText(v));
        if (v != 0 && (fast == 0 || v < fast)) setFast(v);
    }
    void setVueltasPasada(int32_t v) override { pasada = v; }
    void setFast(int32_t v) override
    {
        fast = v;
        best->setText(timeText(v));
        // Without a best time the style sheet is cleared, so the yellow background goes along with
        // the text.
        best->setStyleSheet(v ? QStringLiteral("color: black; background: yellow;") : QString());
    }
    void Add(int32_t e) override { list.push_back(e); }
    void setActivado(bool on) override { activado = on; paint(); }
    int32_t Posicion() const override { return posicion; }
    void setColorFondoPiloto(uint32_t c) override { colour = c; }
    void moveTo(int, int) override {}
    void setVisible(bool) override {}

    // Puts the dot before the last three digits after filling up to five with zeros: 4512 gives
    // "04.512" and 37 gives "00.037". Longer numbers keep all their digits, as 123456 gives
    // "123.456", and 0 gives an empty text.
    static QString timeText(int32_t v)
    {
        if (v == 0) return {};
        const QString d = QString::number(v).rightJustified(5, QLatin1Char('0'));
        return d.left(d.size() - 3) + QLatin1Char('.') + d.right(3);
    }

    QFrame* box;
    QLabel *pos, *name, *pilot, *time, *laps, *best, *lane;
    int32_t carril = 32, dorsal = 99999, codigo = 0, posicion = 32, vueltas = 0, tiempo = 0, pasada = 0, fast = 0;
    std::vector<int32_t> list;
    bool activado = false;
    uint32_t colour = 0;

private:
    QLabel* label(int x, int y, int w, int h, int pt, const char* colour)
    {
        auto* l = new QLabel(box);
        l->setGeometry(x, y, w, h);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(pt);
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
        return l;
    }
    void paint()
    {
        QPalette p = box->palette();
        p.setColor(QPalette::Window, activado ? QColor(255, 0, 0) : QColor(0x40, 0x40, 0x40));
        box->setPalette(p);
    }
};

// The list does not own the panels: a pointer in it is valid only as long as the holder of the
// CreatedPanel keeps that panel.
class StandInFactory : public InterfacePanelSource {
public:
    CreatedPanel createPanel(QWidget* parent) override
    {
        auto p = std::make_unique<StandInPanel>(parent);
        made.push_back(p.get());
        // The frame's pointer is read before the panel is moved into the result, since p is null
        // afterwards.
        QWidget* w = p->box;
        return CreatedPanel{w, std::move(p)};
    }
    std::vector<StandInPanel*> made;
};

}  // namespace vk::iface::test
