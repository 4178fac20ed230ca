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
    // One init of the object, from its start to its end; the outermost one
    // that ends without an exception marks the object initialised.
    class Scope
    {
    public:
        explicit Scope(CInitialize& a_object);
        Scope(Scope const&) = delete;
        Scope& operator=(Scope const&) = delete;
        ~Scope();

    private:
        CInitialize& m_object;
        int m_exceptions;
    };

    CInitialize();
    ~CInitialize();

    // Fails "isInited()" for an object not initialised yet.
    void assertInited() const;

    bool m_inited;
    // How many inits of the object are running.
    int m_initDepth;
};

} // namespace NKernel
