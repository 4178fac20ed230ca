#pragma once

#include <weftline/reference/ptr.h>

class IGuiCore;
class IZylApplication;
class IZylCore;

// A second base of windows, models and loaders: the application, the
// kernel core and the GUI core, taken once from the core when built. The
// GUI core stays null for the holder's whole life if it did not exist yet.
class CWrapperPtr
{
public:
    explicit CWrapperPtr(Ptr<IZylCore> const& a_core);
    virtual ~CWrapperPtr();

    Ptr<IZylApplication> const& application() const { return m_application; }
    Ptr<IZylCore> const& core() const { return m_core; }
    Ptr<IGuiCore> const& guiCore() const { return m_guiCore; }

protected:
    // For a holder left to the process's end: the cores go at the quit as
    // if it had.
    void releaseCores();

private:
    // Released in the reverse order: GUI core, core, application.
    Ptr<IZylApplication> m_application;
    Ptr<IZylCore> m_core;
    Ptr<IGuiCore> m_guiCore;
};
