/*
 * Builds a job's default state, drawing each car colour component from the runtime generator.
 */
#include "torvane/JobData.h"

#include "platform/RuntimeRandom.h"

float RandomColourComponent()
{
    return static_cast<float>(RuntimeRand() / 32767.0 * 0.99);
}

JobData::JobData()
{
    carColour.z = RandomColourComponent();
    carColour.y = RandomColourComponent();
    carColour.x = RandomColourComponent();
}
