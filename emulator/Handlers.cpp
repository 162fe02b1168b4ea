/*
 * Builds the one table that maps each method to its handler, letting each topic's
 * Register...Handlers fill its entries in turn.
 */
#include "Handlers.h"

namespace emu {

const HandlerTable& Handlers()
{
    // A function-local static is built once, on the first call, and the language makes that
    // initialisation thread-safe. A later add for the same method replaces an earlier one, so the
    // order of these calls decides any overlap.
    static const HandlerTable table = [] {
        HandlerTable t;
        RegisterConnectionHandlers(t);
        RegisterStatusHandlers(t);
        RegisterModelHandlers(t);
        RegisterTableHandlers(t);
        RegisterDateTimeHandlers(t);
        RegisterTagHandlers(t);
        RegisterReceiptHandlers(t);
        RegisterLegacyReceiptHandlers(t);
        RegisterCloudHandlers(t);
        RegisterRegistrationHandlers(t);
        RegisterExchangeHandlers(t);
        RegisterPeripheralHandlers(t);
        RegisterOFDQueueHandlers(t);
        RegisterRegisterHandlers(t);
        RegisterFiscalMemoryHandlers(t);
        RegisterRegionalHandlers(t);
        RegisterFNStorageHandlers(t);
        RegisterFNExchangeHandlers(t);
        RegisterMarkingHandlers(t);
        RegisterGraphicsHandlers(t);
        RegisterBarcodeHandlers(t);
        RegisterSlipHandlers(t);
        RegisterPrintHandlers(t);
        RegisterJournalHandlers(t);
        RegisterServiceHandlers(t);
        RegisterPaxmoHandlers(t);
        RegisterDeviceModuleHandlers(t);
        RegisterFileHandlers(t);
        return t;
    }();
    return table;
}

} // namespace emu
