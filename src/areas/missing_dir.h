// Creation of missing .DIR files (at start, and F9 in the area list).
#pragma once

namespace areas {

void CreateMissingDirFiles();

}  // namespace areas
