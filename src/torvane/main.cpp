#include "torvane/CommandTail.h"
#include "torvane/Torvane.h"

int main(int argc, char** argv)
{
    return RunTorvane(QenStr(CommandTailOf(argc, argv).c_str()), TorvaneBuilds());
}
