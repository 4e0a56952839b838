#include "torvane/CommandTail.h"
#include "torvane/RunEnding.h"
#include "torvane/Torvane.h"

namespace {

// Constructed before every other static object of the program (which allocate): from the first allocation on, the
// run ends as RunEnding says.
const RunEnding runEnding __attribute__((init_priority(101)));

}  // namespace

int main(int argc, char** argv)
{
    return RunTorvane(QenStr(CommandTailOf(argc, argv).c_str()), TorvaneBuilds());
}
