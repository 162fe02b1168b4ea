// Nimbar, the wizard that connects a cash register to the cloud service.
#include "NimbarApplication.h"

int main(int argc, char** argv)
{
    return nimbar::RunNimbar(argc, argv);
}
