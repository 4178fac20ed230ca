#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>

// Reference-counted iterators that objects hand out instead of their
// containers; each walks its own snapshot taken when it was made.
class ISmartIterator : public virtual NReference::IRefCounter
{
public:
    virtual void reset() = 0;
    virtual bool next() = 0;
    virtual bool isValid() const = 0;
    virtual int count() const = 0;
};

template <class T> class IIterator : public ISmartIterator
{
public:
    virtual Ptr<T> value() const = 0;
};

template <class T> class IConstIterator : public ISmartIterator
{
public:
    virtual Ptr<T const> value() const = 0;
};
