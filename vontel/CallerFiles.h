#pragma once
// The files of the methods that name one (FileName): the driver reads or writes them on the caller's
// side, with the caller's rights, and only their bytes travel in FileData. A register, wherever it
// runs, never opens a path a client sends.
#include "Members.h"
#include "Wire.h"

#include <functional>

namespace vontel {

// Before the exchange: a method that reads a file gets its bytes (at most kMaxFileData + 1, so the
// register sees a file too large) as FileData; a file that cannot be read goes without FileData.
void AddCallerFile(MethodId id, const Text& fileName, Fields& fields);

// One more exchange over the link of the call: 0 with the answer decoded (of the request's method),
// or a negative result code.
using MoreExchange = std::function<Integer(const Request& request, Answer& answer)>;
// After the exchange: a method that writes a file takes FileData (and FileDataPieces with
// FileDataExport) out of the answer and, when the register answered 0, writes it to fileName, with
// the pieces after the first one fetched in order (GetFileDataPiece, of that export); the file is
// written whole or not at all. Returns the code to report: the register's, 51 when the file cannot
// be written, the code of a piece that failed, or -3 for a piece that is not the one asked for.
// A piece refused because another export replaced this one (52) also gets its description, which
// says that the file was left as it was.
Integer TakeCallerFile(MethodId id, const Text& fileName, Answer& answer, const MoreExchange& exchange,
                       Text& description);

} // namespace vontel
