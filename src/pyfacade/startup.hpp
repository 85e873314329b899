// The start-up data load: find the installed package's data/active directory and load it.
#pragma once

namespace corvalith::facade {

// Never fails: problems become one warning line on the process's standard error.
void load_startup_data();

}  // namespace corvalith::facade
