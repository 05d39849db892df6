// The game view's controller.
#pragma once

// The view is laid out again (a new drawable size): the frame-ready flag is cleared, so the old
// frame is not shown at the new size.
void RunnerViewController_Layout();
