/*
 * Creates the standings form on first use and hands out that same one until it is destroyed,
 * whether by unload, by its parent or otherwise; the QPointer then reads null and the next form()
 * builds and wires a new one.
 */
#include "CarreraGenWindow.h"

#include "frmCarreraGen.h"

namespace vk {

CarreraGenWindow::CarreraGenWindow(Arvendo& app, LiveClassification& classification, Wiring wiring)
    : app_(app), classification_(classification), wiring_(std::move(wiring))
{
}

CarreraGenWindow::~CarreraGenWindow() { unload(); }

frmCarreraGen& CarreraGenWindow::form()
{
    if (!form_) {
        form_ = new frmCarreraGen(app_, classification_, wiring_.parent);
        form_->repeatHeatEnabled = wiring_.repeatHeatEnabled;
        form_->openLapCorrection = wiring_.openLapCorrection;
    }
    return *form_;
}

void CarreraGenWindow::show()
{
    frmCarreraGen& f = form();
    f.show();
    f.raise();
}

void CarreraGenWindow::Fase1()
{
    frmCarreraGen& f = form();
    if (f.toggleTag() == QLatin1String("Actual")) f.Command2_Click();
}

// Deleting null does nothing, so repeated calls are harmless, the destructor's included.
void CarreraGenWindow::unload() { delete form_.data(); }

}  // namespace vk
