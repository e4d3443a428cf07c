// What a central manager tells its delegate, on the queue it was given.
#pragma once

class CBCentralManager;

class CBCentralManagerDelegate {
public:
    virtual ~CBCentralManagerDelegate() = default;
    virtual void centralManagerDidUpdateState(CBCentralManager& manager) = 0;
};
