// Stepping a byte (an alpha or a brightness) up or down once per 17 ms of frame time.
#pragma once

#include <cstdint>

// Gathers the last frame's milliseconds in *timer; from 17 on the timer returns to 0 and *value
// rises by step (at most once per call). True once the value is 255.
bool FadeInStep(uint8_t* value, uint32_t* timer, uint8_t step);
// The same downwards; true once the value is 0.
bool FadeOutStep(uint8_t* value, uint32_t* timer, uint8_t step);
