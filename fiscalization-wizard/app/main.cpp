// Pellingo, the fiscalization wizard.
#include "Pellingo.h"

int main(int argc, char** argv)
{
    return pellingo::RunPellingo(argc, argv);
}
