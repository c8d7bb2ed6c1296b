#pragma once
// The lap correction box: the lane and the number of laps to add or remove.
// Its caption is the direction ("++++++++++" adds, "----------" removes),
// set by the opener with the prompt and the lane box. Accept and Cancel only
// hide it; it keeps its last values until it is unloaded.
#include "LapCorrection.h"
#include "Texts.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vk {

class Arvendo;

class frmMasMenos : public QDialog {
    Q_OBJECT
public:
    explicit frmMasMenos(Arvendo& app, QWidget* parent = nullptr);

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();

    // Performs the correction with the typed lane and count; `add` from the
    // caption.
    std::function<corrections::LapCorrectionResult(const QString& lane, const QString& count, bool add)> correct;
    // After a correction that changed the tables (the standings flag and the
    // screen's redraw of the seat).
    std::function<void(const corrections::LapCorrectionResult&)> corrected;

    void Command12_Click();  // "Aceptar"
    void Command13_Click();  // "Cancelar"

    QLabel* lblMasMenos = nullptr;
    QLineEdit* mskMasMenos = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* mskTotal = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command13 = nullptr;
    QStringList Mensajes;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Arvendo& app_;
    bool selectingClick_ = false;  // the click that gave the count box the focus is held
};

}  // namespace vk
