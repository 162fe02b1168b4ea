// The files the register gives the caller's driver to write, in pieces small enough for any link.
#include "Handlers.h"
#include "VirtualRegister.h"

#include <algorithm>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

std::string_view Piece(std::string_view bytes, std::size_t n)
{
    return bytes.substr(std::min(bytes.size(), n * vontel::kFileDataPieceSize), vontel::kFileDataPieceSize);
}

// The export's identity stays when its file goes: the next export counts on from it.
void Release(Transient& t)
{
    std::string().swap(t.fileOut);
    t.fileOutPieces = 0;
}

Integer GetFileDataPiece(Call& c)
{
    Transient& t = c.device.transient();
    // Nothing held of this export: its file was taken whole, or another export replaced it.
    if (t.fileOutPieces == 0 || c.in.FileDataExport() != t.fileOutExport)
        return rc::NoData;
    const Integer n = c.in.FileDataPiece();
    if (n < 0 || n >= t.fileOutPieces)
        return rc::BadParameters;
    c.out.setFileDataPiece(n);
    c.out.setFileDataPieces(t.fileOutPieces);
    c.out.setFileDataExport(t.fileOutExport);
    c.out.setFileData(vontel::BytesToText(Piece(t.fileOut, static_cast<std::size_t>(n))));
    if (n == t.fileOutPieces - 1)
        Release(t);
    return rc::Ok;
}

} // namespace

void GiveFile(Call& c, std::string bytes)
{
    Transient& t = c.device.transient();
    Release(t);
    const std::size_t pieces = (bytes.size() + vontel::kFileDataPieceSize - 1) / vontel::kFileDataPieceSize;
    c.out.setFileData(vontel::BytesToText(Piece(bytes, 0)));
    if (pieces <= 1)
        return;
    // An Integer counts them: 2^31 pieces would be a petabyte.
    t.fileOut = std::move(bytes);
    t.fileOutPieces = static_cast<Integer>(pieces);
    t.fileOutExport = CountOn(t.fileOutExport);
    c.out.setFileDataPieces(t.fileOutPieces);
    c.out.setFileDataExport(t.fileOutExport);
}

void RegisterFileHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::GetFileDataPiece, GetFileDataPiece);
}

} // namespace emu
