#pragma once
// The rule a heat command's steps answer through, for the tests of the steps
// alone: every answer applies, as when nothing moved the heat meanwhile.
#include "HeatTicket.h"

namespace vk::test {

struct AnswersApply : HeatAnswers {
    explicit AnswersApply(RaceSession& s) : session(s) {}
    ActiveRun* commandGoesAhead() override
    {
        ++asked;
        return session.activeRun();
    }
    RaceSession& session;
    int asked = 0;  // how many times a step asked
};

}  // namespace vk::test
