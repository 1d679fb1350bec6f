#include "app/run.h"

namespace app {

int Main(int, char**) { return 0; }
void RunProgram(const std::optional<std::string>&) {}

}  // namespace app
