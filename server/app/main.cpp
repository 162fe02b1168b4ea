// Halvex, the server that shares cash registers on serial ports among clients.
#include "HalvexProgram.h"

int main(int argc, char** argv)
{
    return halvex::RunHalvex(argc, argv);
}
