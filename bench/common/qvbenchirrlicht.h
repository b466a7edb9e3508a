#ifndef QVBENCHIRRLICHT_H
#define QVBENCHIRRLICHT_H

#ifdef QV_BENCH_IRRLICHT
#include <irrlicht.h>

#include <cstdio>

// Irrlicht's null device, silent, for the benchmarks that time it beside the
// library; null, with a message, when it cannot be made. The caller drops it.
inline irr::IrrlichtDevice* qvBenchIrrlichtDevice()
{
    irr::IrrlichtDevice* pDevice = irr::createDevice(irr::video::EDT_NULL);
    if (!pDevice)
    {
        std::fprintf(stderr, "no Irrlicht null device\n");
        return nullptr;
    }
    pDevice->getLogger()->setLogLevel(irr::ELL_NONE);
    return pDevice;
}
#endif

#endif
