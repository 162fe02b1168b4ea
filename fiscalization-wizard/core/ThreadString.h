#pragma once
// A text that one thread writes and another reads.
#include <QString>

#include <mutex>

namespace pellingo {

class TThreadString {
public:
    QString Value() const
    {
        std::lock_guard lock(FLock);
        return FValue;
    }
    void SetValue(const QString& value)
    {
        std::lock_guard lock(FLock);
        FValue = value;
    }

private:
    QString FValue;
    mutable std::mutex FLock;
};

} // namespace pellingo
