/*
 * Keeps one process-wide State, which arm() and disarm() replace as a whole and which step() reads
 * and advances for each disk step.
 */
#include "core/store/WriteFaults.h"

namespace {

struct State {
    bool armed = false;
    WriteFaults::Plan plan;
    std::optional<WriteFaults::Kind> thenFailing;
    int steps = 0;
    QList<WriteFaults::Kind> kinds;
};

State& state()
{
    static State instance;
    return instance;
}

} // namespace

namespace WriteFaults {

void arm(const Plan& plan, std::optional<Kind> thenFailing)
{
    state() = State{true, plan, thenFailing, 0, {}};
}

void disarm()
{
    state() = State();
}

int steps()
{
    return state().steps;
}

QList<Kind> kinds()
{
    return state().kinds;
}

Verdict step(Kind kind, qint64 bytes)
{
    State& s = state();
    if (!s.armed)
        return Verdict{true, bytes, 0};
    // Steps are numbered from 0 in call order, and only while armed.
    const int number = s.steps++;
    s.kinds << kind;
    const Plan& plan = s.plan;
    // With failAtStep at -1 nothing fails; steps are only counted.
    if (plan.failAtStep < 0 || number < plan.failAtStep)
        return Verdict{true, bytes, 0};
    if (number == plan.failAtStep)
        return Verdict{false, qMin(bytes, plan.keepBytes), plan.error};
    // After the planned failure, crash fails every step; otherwise only steps of the thenFailing
    // kind fail, and a thenFailing of nullopt never equals a kind.
    if (plan.crash || s.thenFailing == kind)
        return Verdict{false, 0, plan.error};
    return Verdict{true, bytes, 0};
}

} // namespace WriteFaults
