#pragma once
// The program's icon (the tray and the window): a cash register with a connection mark, drawn so
// that no image file has to travel with the program.
#include <QIcon>

namespace halvex {

QIcon ServerIcon();

} // namespace halvex
