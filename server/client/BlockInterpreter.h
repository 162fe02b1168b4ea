#pragma once
// Carries out the requests of one connection: creates objects through the factory, calls them by
// dispatch number, releases them. The objects a connection created are released with the
// interpreter, so a connection that ends takes its objects along.
#include "DataBlock.h"
#include "DispatchObject.h"

#include <cstdint>
#include <map>
#include <memory>

namespace halvex {

class TDataBlockInterpreter {
public:
    // factory may be null: every CreateObject then fails with hr::ClassNotRegistered.
    explicit TDataBlockInterpreter(IObjectFactory* factory, std::size_t maxObjects = 16);
    ~TDataBlockInterpreter();
    TDataBlockInterpreter(const TDataBlockInterpreter&) = delete;
    TDataBlockInterpreter& operator=(const TDataBlockInterpreter&) = delete;

    // The result block of a request block. Raises EBlockFormat for a malformed payload or for a
    // result block (the caller awaits none).
    TDataBlock Interpret(const TDataBlock& request);
    std::size_t ObjectCount() const { return FObjects.size(); }
    void ReleaseAll();

private:
    TDataBlock Create(const TDataBlock& request);
    TDataBlock Invoke(const TDataBlock& request);
    TDataBlock Release(const TDataBlock& request);

    IObjectFactory* FFactory;
    std::size_t FMaxObjects;
    std::map<std::uint32_t, std::shared_ptr<IDispatchObject>> FObjects;
    std::uint32_t FNextHandle = 1;
};

} // namespace halvex
