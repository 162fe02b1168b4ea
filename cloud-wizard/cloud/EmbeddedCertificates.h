#pragma once
// The client certificate and its encrypted private key that the program carries, written out when
// neither the program's folder nor its "TessoraCerts" subfolder holds the files.
#include <QByteArray>

namespace nimbar {

QByteArray EmbeddedClientCrt();
QByteArray EmbeddedClientKey();

} // namespace nimbar
