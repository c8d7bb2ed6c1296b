#pragma once
// "Debug": the link diagnostics window. The race and practice screens open it
// with Ctrl+Alt+D (one window at a time, modeless). While it is open
// ModoDepuracion is on and the race lap writes its trace into txtVoltaR.
#include "DebugText.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vk {
class Arvendo;
class RaceSession;
}

namespace vk::link {

class LapCounterLink;

class frmDebug : public QWidget {
    Q_OBJECT
public:
    frmDebug(Arvendo& app, LapCounterLink& link, RaceSession& session, QWidget* parent = nullptr);
    ~frmDebug() override;

    // The open window, or null.
    static frmDebug* instance();

    QPushButton* Command1 = nullptr;  // "Nº de bytes"
    QPushButton* Command2 = nullptr;  // "Listar Bytes"
    QPushButton* Command3 = nullptr;  // "Interpreta Bytes"
    QPushButton* Command4 = nullptr;  // "Datos XPosGen"
    QPushButton* Command5 = nullptr;  // "Datos XPos"
    QPushButton* Command6 = nullptr;  // "Datos XGeneral"
    QPushButton* Command7 = nullptr;  // "Ejecutar carrera"
    QPushButton* Command8 = nullptr;  // "Probar puerto serie"
    std::array<QLabel*, 2> Label1{};
    QLineEdit* mskDesde = nullptr;
    QLineEdit* mskHasta = nullptr;
    QPlainTextEdit* txtDebug = nullptr;
    QPlainTextEdit* txtI = nullptr;
    QPlainTextEdit* txtVoltaR = nullptr;

    void Command1_Click();
    void DebugBytes();        // "Listar Bytes"
    void DebugInterpreta();   // "Interpreta Bytes"
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    // "Ejecutar carrera": replays a capture file into the receive buffer.
    void Command7_Click();
    // "Probar puerto serie".
    void Command8_Click();
    // A trace line of the race lap.
    void appendTrace(const QString& line);

    // Chooses the capture file to replay (start path) -> the chosen path,
    // empty when cancelled. Tests put their own chooser here.
    using FileChooser = std::function<QString(QWidget* parent, const QString& startPath)>;
    FileChooser chooseCapture;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    static void append(QPlainTextEdit* box, const QString& text);
    diag::ByteAt byteAt() const;

    Arvendo& app_;
    LapCounterLink& link_;
    RaceSession& session_;
};

}  // namespace vk::link
