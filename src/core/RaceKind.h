#pragma once
// The race kind: the index of the kind option chosen on the races tab
// (optCursa), stored as its digit in Curses.TipusCursa ("0" to "8"; a quick
// race stores "Rapida" there and has no kind of its own). What a kind means
// to the rest of the program is asked here, never by comparing numbers.
#include <QString>

namespace vk {

class RaceKind {
public:
    enum Code : int {
        None = -1,          // no option selected, or a stored text that names no kind
        TimePilots = 0,     // "Velocidad por pilotos a tiempo"
        LapsPilots = 1,     // never offered
        TimeTeams = 2,      // "Resistencia por equipos a tiempo"
        LapsTeams = 3,      // never offered
        F1 = 4,             // never offered
        Dragster = 5,       // never offered
        Practice = 6,       // "Entrenamientos"
        DigitalPilots = 7,  // the digital race system by pilots
        DigitalTeams = 8,   // the digital race system by teams, never offered
    };
    static constexpr int Count = 9;

    constexpr RaceKind() = default;
    constexpr RaceKind(Code code) : code_(code) {}

    // The kind of option index `index`; None outside 0 to 8.
    static constexpr RaceKind fromIndex(int index)
    {
        return index >= 0 && index < Count ? RaceKind(static_cast<Code>(index)) : RaceKind(None);
    }
    // The kind a stored TipusCursa names ("0" to "8", blanks around allowed);
    // None for any other text, "Rapida" included.
    static RaceKind fromStored(const QString& tipusCursa)
    {
        bool ok = false;
        const int i = tipusCursa.trimmed().toInt(&ok);
        return ok ? fromIndex(i) : RaceKind(None);
    }

    constexpr Code code() const { return code_; }
    // The option index (-1 for None).
    constexpr int index() const { return code_; }
    // The text TipusCursa stores; empty for None.
    QString stored() const { return code_ == None ? QString() : QString::number(int(code_)); }
    constexpr bool valid() const { return code_ != None; }

    // A team race: endurance by teams on time and the digital race system by
    // teams. Its laps carry the team's driver, its stints are kept, its
    // prints and statistics list teams and its lane panels offer the driver
    // change.
    constexpr bool teamRace() const { return code_ == TimeTeams || code_ == DigitalTeams; }
    // The digital race system by pilots has no lane change.
    constexpr bool laneChanges() const { return code_ != DigitalPilots; }
    constexpr bool practice() const { return code_ == Practice; }

    friend constexpr bool operator==(RaceKind a, RaceKind b) { return a.code_ == b.code_; }
    friend constexpr bool operator!=(RaceKind a, RaceKind b) { return a.code_ != b.code_; }

private:
    Code code_ = TimePilots;
};

}  // namespace vk
