#pragma once
// Display elements of the lane panels: labels that report clicks, places in
// twips, colours in 0x00BBGGRR, fonts by their design face, and the tag that
// each element carries as its value of record.
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <cstdint>

namespace vk::panels {

// The free face that stands for a design face: "Arial" -> Liberation Sans,
// "Arial Narrow" -> Liberation Sans Narrow, "Courier New" and "Courier" ->
// Liberation Mono, "Quartz" -> DSEG7 Classic. Other faces pass unchanged.
QString fontFamilyFor(const QString& designFace);
// A font of the design face at `points` (96 dots per inch, as the twips).
QFont panelFont(const QString& designFace, double points, bool bold = false);
// Sets the size of `f` in points, keeping face and weight.
void setFontPoints(QFont& f, double points);

// 0x00BBGGRR <-> QColor.
QColor colorFromBgr(uint32_t bgr);
uint32_t bgrFromColor(const QColor& c);

// Text colour and background of an element (labels, buttons, lists).
void setForeColor(QWidget* w, uint32_t bgr);
void setBackColor(QWidget* w, uint32_t bgr);
uint32_t foreColor(const QWidget* w);
uint32_t backColor(const QWidget* w);
// Clears the background: whatever lies behind shows through.
void setTransparent(QWidget* w);

// Place and size in twips from the container's top left corner.
void placeTwips(QWidget* w, int left, int top, int width, int height);

// The element's tag: a text slot that is not displayed.
QString tagOf(const QObject* element);
void setTag(QObject* element, const QString& tag);

// A text label that reports a click (press and release over it).
class PanelLabel : public QLabel {
    Q_OBJECT
public:
    PanelLabel(const QString& name, QWidget* parent);
    // A text on one line wider than the label is drawn in a smaller size of
    // the same face instead of being cut (long lap times in large type).
    void setShrinkToFit(bool on) { shrinkToFit_ = on; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool pressed_ = false;
    bool shrinkToFit_ = false;
};

// A list box whose rows are `rowPixels` high, so a list of a given height
// shows a fixed number of lines.
class PanelList : public QListWidget {
    Q_OBJECT
public:
    PanelList(const QString& name, QWidget* parent);
    void setRowPixels(int px);
    int rowPixels() const { return rowPixels_; }

private:
    int rowPixels_ = 0;
};

}  // namespace vk::panels
