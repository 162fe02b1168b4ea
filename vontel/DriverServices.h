#pragma once
// What the driver does itself rather than the register: the kept result code's reset, the receipt
// database (filled from the receipts the register reports closed, searched by the DB methods), and
// the firmware update, which runs in the driver while the program polls its status. Over a pinned
// link (a test's register) these methods go to the register like any other.
#include "Members.h"
#include "ReceiptRecord.h"
#include "Value.h"

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vontel {

class DriverServices {
public:
    using Props = std::array<Value, kPropertyCount>;
    // Runs a method over the link (the object's lock held), as a method call would.
    using Exchange = std::function<Integer(MethodId)>;

    // props and mutex are the object's; the firmware update changes props under mutex.
    DriverServices(Props& props, std::mutex& mutex) : props_(props), mutex_(mutex) {}
    ~DriverServices();

    static bool Handles(MethodId id);
    // Runs one of the methods Handles names (the object's lock held).
    Integer Run(MethodId id, const Exchange& exchange);
    // After every exchange: a receipt the register reported closed goes into the database.
    void AfterExchange();

    // The folder used when DBFilePath is empty: $LORVIK_RECEIPT_DB, else
    // $XDG_DATA_HOME/Lorvik/Vontel/receipts (~/.local/share/...).
    static std::string DefaultDatabaseFolder();
    // <folder>/<serial>.rdb
    static std::string DatabaseFile(const std::string& folder, const std::string& serial);
    // The records of one fiscal storage; lines that are not records are skipped. A file too large
    // to be a database gives none.
    static std::vector<ReceiptRecord> ReadDatabase(const std::string& file);
    static void AddToDatabase(const std::string& file, const ReceiptRecord& record);

    // How long an update reports status 1 (tests shorten it).
    static void SetFirmwareUpdateTime(std::chrono::milliseconds time);

private:
    template <class T>
    T& prop(PropertyId id) { return std::get<T>(props_[static_cast<std::size_t>(id)]); }
    Integer query(MethodId id, const Exchange& exchange);
    Integer nextDocument(bool print, const Exchange& exchange);
    void show(const ReceiptRecord& record);
    Integer printRecord(const ReceiptRecord& record, const Exchange& exchange);
    Integer startFirmwareUpdate();
    void finishFirmwareUpdate(Integer status, const std::string& message);

    Props& props_;
    std::mutex& mutex_;
    std::vector<ReceiptRecord> found_; // the shift's documents being walked
    std::size_t next_ = 0;
    std::condition_variable_any wake_;
    bool cancel_ = false;
    std::jthread update_;
};

} // namespace vontel
