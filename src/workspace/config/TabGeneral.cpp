#include "TabGeneral.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "TrataError.h"
#include "Zelq.h"
#include "frmConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vk {

namespace {
const QStringList kModels{QStringLiteral("Korvat 200"), QStringLiteral("Korvat 300"),
                          QStringLiteral("Korvat INTERFACE")};
}

TabGeneral::TabGeneral(frmConfig& owner) : WorkspaceTab(owner, frmConfig::TGeneral)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanGeneral"));
    stylePanel(panel);
    panel->setMaximumWidth(720);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);

    txtNomClub = makeEdit(panel, QStringLiteral("txtNomClub"));
    addField(grid, 0, 0, QStringLiteral("Label1(0)"), txtNomClub, 2);

    cmbContaV[0] = makeList(panel, QStringLiteral("cmbContaV(0)"), kModels);
    addField(grid, 1, 0, QStringLiteral("Label1(1)"), cmbContaV[0]);
    cmbContaV[1] = makeList(panel, QStringLiteral("cmbContaV(1)"), kModels + QStringList{QStringLiteral("Korvat 400")});
    cmbContaV[1]->hide();
    cmbContaV[2] = makeList(panel, QStringLiteral("cmbContaV(2)"), {QStringLiteral("4800"), QStringLiteral("56000")});
    auto* speedLabel = addField(grid, 2, 0, QStringLiteral("Label1(76)"), cmbContaV[2]);
    cmbContaV[2]->hide();
    speedLabel->hide();

    QStringList ports;
    for (int i = 1; i <= 8; ++i) ports << QStringLiteral("COM%1").arg(i);
    cmbPort = makeList(panel, QStringLiteral("cmbPort"), ports);
    addField(grid, 3, 0, QStringLiteral("Label1(72)"), cmbPort);

    Combo1 = makeList(panel, QStringLiteral("Combo1"), {QStringLiteral("English"), QStringLiteral("Español")});
    addField(grid, 4, 0, QStringLiteral("Label1(78)"), Combo1);

    Text2 = makeEdit(panel, QStringLiteral("Text2"), 2, Typing::Digits);
    Text2->setText(QStringLiteral("6"));
    Text2->setMaximumWidth(60);
    addField(grid, 5, 0, QStringLiteral("Label1(79)"), Text2);

    Check1 = makeCheck(panel, QStringLiteral("Check1"), QStringLiteral("Ocultar publicidad"));
    Check1->hide();

    for (QComboBox* c : {cmbContaV[0], cmbContaV[2], cmbPort, Combo1}) c->setMinimumWidth(200);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    outer->addWidget(panel, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(1);

    for (int i = 0; i < 3; ++i)
        connect(cmbContaV[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbContaV_Click(i); });
    connect(cmbPort, &QComboBox::currentIndexChanged, this, [this] { cmbPort_Click(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { f.Combo1_Click(); });
    // Every key typed in the club name marks the tab; so does an edit by the mouse.
    txtNomClub->installEventFilter(this);
    connect(txtNomClub, &QLineEdit::textEdited, this, [this] { markChanged(); });
    Text2->installEventFilter(this);
}

void TabGeneral::markChanged()
{
    f.Estado7 = estado::GeneralChanged;
    f.BarChk(f.Estado7);
    f.Modificado[frmConfig::TGeneral] = true;
}

void TabGeneral::cmbContaV_Click(int index)
{
    if (index == 0) {
        cmbContaV[1]->setCurrentIndex(-1);
        const int model = cmbContaV[0]->currentIndex();
        const bool showSpeed = model == 1 || model == 2;
        cmbContaV[2]->setVisible(showSpeed);
        if (auto* l = findChild<QLabel*>(QStringLiteral("Label1(76)"))) l->setVisible(showSpeed);
        if (model == 0) cmbContaV[2]->setCurrentIndex(0);
        else if (showSpeed) cmbContaV[2]->setCurrentIndex(1);
    }
    markChanged();
}

void TabGeneral::cmbPort_Click() { markChanged(); }

bool TabGeneral::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtNomClub && e->type() == QEvent::KeyPress) {
        if (keyAsciiOf(static_cast<QKeyEvent*>(e)) != 0) markChanged();
    } else if (o == Text2 && e->type() == QEvent::KeyPress) {
        const int16_t k = keyAsciiOf(static_cast<QKeyEvent*>(e));
        if (k != 0 && !acceptsKey(Typing::Digits, k)) return true;
    } else if (o == Text2 && e->type() == QEvent::FocusOut) {
        Text2_LostFocus();
    }
    return WorkspaceTab::eventFilter(o, e);
}

void TabGeneral::readParameters()
{
    Arvendo& app = f.app();
    auto v = dc::field(f.Data1, QStringLiteral("nomclub"));
    if (!v.ok()) TrataError(app, v.status());
    else txtNomClub->setText(v->toString());

    auto model = dc::field(f.Data1, QStringLiteral("contavoltes"));
    if (!model.ok()) {
        TrataError(app, model.status());
    } else {
        for (int i = 0; i < cmbContaV[0]->count(); ++i) {
            if (cmbContaV[0]->itemText(i) != model->toString()) continue;
            cmbContaV[0]->setCurrentIndex(i);
            cmbContaV[1]->setCurrentIndex(0);
            cmbContaV[1]->hide();
            auto speed = dc::field(f.Data1, QStringLiteral("velocitat"));
            if (!speed.ok()) {
                TrataError(app, speed.status());
                break;
            }
            for (int s = 0; s < cmbContaV[2]->count(); ++s)
                if (cmbContaV[2]->itemText(s) == speed->toString()) cmbContaV[2]->setCurrentIndex(s);
            break;
        }
    }

    auto port = dc::field(f.Data1, QStringLiteral("Port"));
    if (!port.ok()) {
        TrataError(app, port.status());
    } else {
        const int n = port->toInt() - 1;
        if (n < 0 || n >= cmbPort->count())
            TrataError(app, ErrorInfo{380, QStringLiteral("Invalid property value")});
        else
            cmbPort->setCurrentIndex(n);
    }
}

void TabGeneral::readLaneChangeTime()
{
    auto v = dc::field(f.Data1, QStringLiteral("tempscanvi"));
    if (v.ok() && !v->isNull()) {
        Text2->setText(v->toString());
        return;
    }
    Text2->setText(QStringLiteral("6"));
    if (!v.ok()) {
        TrataError(f.app(), v.status());
        return;
    }
    TrataError(f.app(), dc::writeFields(f.Data1, {{QStringLiteral("tempscanvi"), 6}}));
}

void TabGeneral::Text2_LostFocus()
{
    if (!isNumericText(Text2->text())) return;
    if (Text2->text().toInt() > 60) Text2->setText(QStringLiteral("60"));
    TrataError(f.app(), dc::writeFields(f.Data1, {{QStringLiteral("tempscanvi"), Text2->text().toInt()}}));
}

}  // namespace vk
