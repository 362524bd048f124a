// The merges of a run, for a program that shows them to a person after the
// steps (the Python module): each with the bodies it joined and the simulated
// time of the step it happened in. A system notes them only while a log is
// attached (TGSystem::MergeLog); the driver stamps the time after each step.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TMergeEvent {
    double Time = 0.0;   // s: the elapsed time at the end of the step
    std::string Heavier; // the name of the heavier body (at equal masses, the one named first)
    std::string Lighter; // the name of the other one
    std::string Name;    // the merged body's name
    double Mass = 0.0;   // kg, of the merged body
    double PosX = 0.0;   // m, where the merged body is
    double PosY = 0.0;
};

class TMergeLog {
public:
    // Called by the merge itself, with the merged body's values.
    void Note(TMergeEvent Event) { Events.push_back(std::move(Event)); }
    // Gives every merge noted since the last stamp the time Time.
    void Stamp(double Time)
    {
        for (; Stamped < Events.size(); ++Stamped)
            Events[Stamped].Time = Time;
    }
    const std::vector<TMergeEvent>& All() const { return Events; }

private:
    std::vector<TMergeEvent> Events;
    std::size_t Stamped = 0;
};
