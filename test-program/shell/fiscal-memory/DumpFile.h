#pragma once
// A dump on disk: saved raw through a save dialog, or compared with a reference file.
#include <QByteArray>

class QWidget;

namespace quorbin {

// Asks for a file (overwrite prompt) and writes the bytes exactly; nothing when cancelled. A file
// that cannot be written raises the file error.
void SaveDumpAs(QWidget* parent, const QByteArray& dump);
// Asks for the reference file, reads it whole and tells whether it matches the dump in a box;
// nothing when cancelled.
void CompareDumpWithReference(QWidget* parent, const QByteArray& dump);

} // namespace quorbin
