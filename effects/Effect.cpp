#include "effects/Effect.h"

Effect::Effect (float initialDryWet)
{
    setDryWet (initialDryWet);
    setBypass (false);
}

void Effect::prepare (float) {}

void Effect::setDryWet (float newDryWet)
{
    // A NaN passes on purpose: only values below 0 or above 1 are refused.
    if (newDryWet < 0.0f || newDryWet > 1.0f)
        throw "Effect::setDryWet - dryWet value is not in range [0, 1]";

    dryWet = newDryWet;
    dryGain = 1.0f - newDryWet;
}

void Effect::setBypass (bool shouldBypass)
{
    bypass = shouldBypass;
}
