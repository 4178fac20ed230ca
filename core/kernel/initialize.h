#pragma once

namespace NKernel {

// The two-phase initialisation guard of the kernel's nodes: an object's
// init may run once, nested inits of its bases counting as part of it, and
// the object counts as initialised once the outermost init ended normally.
class CInitialize
{
public:
    bool isInited() const;

protected:
    CInitialize();
    ~CInitialize();

    bool m_inited;
    // How many inits of the object are running.
    int m_initDepth;
};

} // namespace NKernel
