#include "RaceHeatLink.h"

#include "Arvendo.h"
#include "Clock.h"
#include "DataControl.h"
#include "Database.h"
#include "HistorialWriter.h"
#include "Inter32Board.h"
#include "LapCounterLink.h"
#include "RaceRunLife.h"
#include "RunCorrections.h"
#include "RunRoles.h"
#include "RaceSession.h"
#include "TeamStints.h"
#include "TrataError.h"
#include "frmConfig.h"
#include "frmInter32.h"

namespace vk {

void RaceHeatLink::drainLink(bool empty)
{
    if (empty)
        w_.Link().drainThenReset();
    else
        w_.Link().drain();
}

void RaceHeatLink::stopLink() { w_.Link().stopTimers(); }

void RaceHeatLink::tellAfterTick(std::function<void()> tell) { w_.Link().tellAfterTick(std::move(tell)); }

void RaceHeatLink::resumeLink()
{
    // Frames sent while the coma panel showed are kept in the capture and
    // never decoded: they would count for a heat that is over.
    w_.Link().captureThenDiscard();
    w_.Link().resumeRun();
}

Status RaceHeatLink::loadHeat(int manga) { return life_.cargaManga(manga); }

void RaceHeatLink::ordena()
{
    if (iface::frmInter32* s = screens_.inter32()) s->Ordena();
}

void RaceHeatLink::moveLanePanels(int seats, const std::vector<uint8_t>& table)
{
    iface::frmInter32* s = screens_.inter32();
    if (!s) return;
    for (int i = 0; i < seats && i < 40; ++i) {
        iface::InterfacePanel* p = s->ZelqiInterface1(i);
        if (!p) continue;
        const int32_t lane = p->Carril();
        p->setCarril(lane >= 0 && size_t(lane) < table.size() ? table[size_t(lane)] : 0);
    }
}

void RaceHeatLink::closeTeamStints()
{
    // The teams of the heat are the running heat's seats. Their drivers stay
    // at the wheel for the next heat; the race's last heat ends their stints.
    const ActiveRun* run = w_.session().activeRun();
    if (!run) return;
    const std::vector<int64_t> teams = teamsOnTrack(w_.session());
    if (!w_.session().Carrera) return;
    // The counter's start ends the rotation inside the lap counter's tick:
    // a failure is told after it, once per race file that cannot be written.
    const auto tell = [this](const Status& st) {
        w_.Link().tellAfterTick([app = &w_.app(), e = st.error()] { app->GravedadError = TrataErrorOnce(*app, e); });
    };
    // One step of the race file's journal, after the laps of the rotation:
    // held with them while the disk refuses.
    JournalStep step;
    step.what = QStringLiteral("stints");
    step.manga = run->MangaEnCurso();
    step.write = [teams, heat = run->MangaEnCurso(), now = w_.app().clock().now()](Database& db) {
        return corrections::closeStintsAtRotationEnd(db, teams, heat, now);
    };
    if (Status st = w_.session().journal().writeStep(std::move(step)); !st.ok()) tell(st);
}

}  // namespace vk
