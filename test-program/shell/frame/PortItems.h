#pragma once
// The item lists that several connection pages fill at Initialize.
class QComboBox;

namespace quorbin {

// 256 items "COM1" to "COM256": item i is port number i + 1.
void FillComPorts(QComboBox* combo);
// The interfaces of the exchange parameters, each item carrying its PortNumber code.
void FillInterfaces(QComboBox* combo);

} // namespace quorbin
