#pragma once

#include <weftline/sequence/logic_error.h>

#include <QPointer>

namespace sequence {

// A chain step whose object was destroyed before the answer came.
class NullPointer : public BaseLogicError
{
public:
    NullPointer()
        : BaseLogicError("null pointer", QStringLiteral("call to null pointer object"))
    {
    }
};

// The object behind a chain step; a destroyed one ends the chain.
template <class T> T* guarded(QPointer<T> const& a_object)
{
    if (!a_object)
        throw_exception(new NullPointer());
    return a_object.data();
}

} // namespace sequence
