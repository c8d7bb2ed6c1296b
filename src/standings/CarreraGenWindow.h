#pragma once
// The provisional standings window of the running race as the race screen
// and the lap decoder reach it: loaded hidden on first use, shown modeless by
// the race screen's "carreragen" tool, and loaded afresh after the operator
// closed it (the toggle back at "Anterior", the small preset).
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace vk {

class Arvendo;
class LiveClassification;
class frmCarreraGen;

class CarreraGenWindow {
public:
    struct Wiring {
        // Whether the race screen's "Repetir manga" is enabled.
        std::function<bool()> repeatHeatEnabled;
        // Opens the lap correction box modally with its prompt and caption.
        std::function<void(const QString& prompt, const QString& caption)> openLapCorrection;
        QWidget* parent = nullptr;
    };
    CarreraGenWindow(Arvendo& app, LiveClassification& classification, Wiring wiring);
    ~CarreraGenWindow();
    CarreraGenWindow(const CarreraGenWindow&) = delete;
    CarreraGenWindow& operator=(const CarreraGenWindow&) = delete;

    // The window, loaded hidden when it is not loaded.
    frmCarreraGen& form();
    bool isLoaded() const { return !form_.isNull(); }
    // The race screen's "carreragen" tool.
    void show();
    // The decoder at the first frame of a start: when the window shows the
    // standings up to the previous lane change, back to the current one.
    void Fase1();
    // Unloads the window (closing the run screens).
    void unload();

private:
    Arvendo& app_;
    LiveClassification& classification_;
    Wiring wiring_;
    QPointer<frmCarreraGen> form_;
};

}  // namespace vk
