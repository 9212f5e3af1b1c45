// The time axis of the series' plots, over seconds of the series' clock (as
// the derived library's time points give them): hours within a day or two,
// days within two months, calendar months beyond, each tick labelled.
#pragma once

namespace tools {

// The vertical grid lines at the ticks, over the current window (plwind);
// drawn before the curves.
void draw_time_grid(double x_min, double x_max);

// The frame's lower and upper edges with the ticks, and the labels below.
void draw_time_axis(double x_min, double x_max);

}  // namespace tools
