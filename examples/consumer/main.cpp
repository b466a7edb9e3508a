// Builds against the installed package and starts and stops the library.
#include <qvscenegraph.h>

#include <cstdio>

int main()
{
    initSceneGraph(nullptr);
    qvObjectType type = getObjectTypeByString("qvGroup");
    finishSceneGraph();
    std::printf("consumer: qvGroup is 0x%04X\n", unsigned(type));
    return type == 0x1002 ? 0 : 1;
}
