#pragma once
// The probe of one serial port for a cash register, as the search page sees it.
#include <QList>
#include <QString>

namespace pellingo {

struct TSearchParamsRec {
    int PortNumber = 0; // COM number
    int Baudrate = 0;   // the rate at which the device answered; 0 before
    int Timeout = 0;    // ms
};

struct TSearchState {
    bool Finished = false;
    bool Succeded = false;
    QString Text;     // progress or result line
    int DeviceID = 0; // the model number of the device found
    bool Added = false; // the page has listed the result
};

class ISearchDevice {
public:
    virtual ~ISearchDevice() = default;
    // Starts probing (again), on a thread of its own.
    virtual void Search() = 0;
    // Asks the probe to end at the next rate; does not wait.
    virtual void Stop() = 0;
    // Notes that the page has listed the result.
    virtual void Added() = 0;
    virtual QString GetName() const = 0;
    virtual QString GetSerial() const = 0;
    // A consistent copy, safe to take while the probe runs.
    virtual TSearchState GetState() const = 0;
    virtual TSearchParamsRec GetParams() const = 0;
    virtual void SetParams(const TSearchParamsRec& value) = 0;
    virtual QList<int> GetBaudrates() const = 0;
};

} // namespace pellingo
