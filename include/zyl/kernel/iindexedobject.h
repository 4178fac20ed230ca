#pragma once

#include <QtGlobal>

// The kinds of id under which the history keeps a message or a
// conversation; an id of 0 means none.
enum CacheIndexType
{
    // The row id in the local history database.
    LocalIndex = 0,
    // The id on the Zyl service.
    ServerIndex = 1,
};

// An object the history keeps ids for; one with either id is archived.
class IIndexedObject
{
public:
    virtual ~IIndexedObject() = default;

    virtual quint64 index(CacheIndexType a_type) const = 0;
    virtual void setIndex(CacheIndexType a_type, quint64 a_index) = 0;
};
