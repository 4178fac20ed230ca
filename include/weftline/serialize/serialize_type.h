#pragma once

namespace NSerialize {

// The kind of store a tree is saved to or loaded from. Property sets in
// mode 1 go only to kind 1; any other value counts as neither kind (the
// fixed underlying type makes every int a valid value).
enum SerializeType : int
{
    LocalSerialize = 1, // the profile's local files
    ServerSerialize = 2, // the copy kept by the Zyl service
};

} // namespace NSerialize
