/*
 * Turns one table row into a configured widget: makeLabel builds the label and its text settings,
 * then passes it to applyRow, which buttons and lists can use directly.
 */
#include "ElementRow.h"

namespace vk::panels {

void applyRow(QWidget* w, const LabelRow& s)
{
    w->setObjectName(QString::fromUtf8(s.name));
    setTag(w, QString::fromUtf8(s.tag));
    if (s.fore) setForeColor(w, *s.fore);
    if (s.back == LabelRow::Colour) setBackColor(w, s.backColour);
    else if (s.back == LabelRow::Transparent) setTransparent(w);
    placeTwips(w, s.left, s.top, s.width, s.height);
    if (s.face) w->setFont(panelFont(QString::fromUtf8(s.face), s.points, s.bold));
    // Hiding alone is explicit: a child that was not hidden appears with its parent.
    if (!s.visible) w->setVisible(false);
}

PanelLabel* makeLabel(QWidget* parent, const LabelRow& s)
{
    auto* l = new PanelLabel(QString::fromUtf8(s.name), parent);
    l->setText(QString::fromUtf8(s.text));
    l->setAlignment(s.align | Qt::AlignTop);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    applyRow(l, s);
    return l;
}

}  // namespace vk::panels
