// The main screen: the list of all file areas, from which every area screen is opened.
#pragma once

namespace areas {

// Runs pass after pass until the user leaves with Esc or the right mouse button.
void AreaListScreen();

}  // namespace areas
