#pragma once
// The files of the methods that name one (FileName): the driver reads or writes them on the caller's
// side, with the caller's rights, and only their bytes travel in FileData. A register, wherever it
// runs, never opens a path a client sends.
#include "Members.h"
#include "Wire.h"

namespace vontel {

// Before the exchange: a method that reads a file gets its bytes (at most kMaxFileData + 1, so the
// register sees a file too large) as FileData; a file that cannot be read goes without FileData.
void AddCallerFile(MethodId id, const Text& fileName, Fields& fields);
// After the exchange: a method that writes a file takes FileData out of the answer and, when the
// register answered 0, writes it to fileName. Returns the code to report: the register's, or 51
// when the file cannot be written.
Integer TakeCallerFile(MethodId id, const Text& fileName, Answer& answer);

} // namespace vontel
