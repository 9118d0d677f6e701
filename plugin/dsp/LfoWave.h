#pragma once

/** Wave shape indices of both oscillator classes: 0 to 9 in the order of the "LFO Wave"
    choices, and 10, the random-smooth mode that each class does in its own way. */
struct LfoWave
{
    enum Index : int
    {
        sine,
        triangle,
        rampUp,
        rampDown,
        square,
        sineUp,
        sineDown,
        expUp,
        expDown,
        sampleAndHold,
        randomSmooth
    };
};
