// Quorbin, the driver test program.
#include "Quorbin.h"

int main(int argc, char** argv)
{
    return quorbin::RunQuorbin(argc, argv);
}
