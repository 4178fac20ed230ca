#pragma once

#include <map>
#include <memory>
#include <string>

namespace mlog {

namespace detail {
template <class Char> class default_tag_provider;
}

// A set of tags naming the object a record comes from. Named tags are keyed
// by the address of the literal that names them.
template <class Char> class tag_provider
{
public:
    using string_type = std::basic_string<Char>;
    using named_tags = std::map<Char const*, string_type>;

    virtual ~tag_provider() = default;
    virtual Char const* get_tag(Char const* a_name) const = 0;
    virtual Char const* get_tag(int a_index) const = 0;
    virtual void set_tag(Char const* a_name, string_type const& a_value) = 0;
    virtual void set_tag(int a_index, string_type const& a_value) = 0;
    // A new provider, owned by the caller.
    virtual tag_provider* copy() const = 0;
    // The tags as they are now in one flat set, frozen; shared by all who
    // ask while they stay unchanged.
    virtual std::shared_ptr<detail::default_tag_provider<Char> const> snapshot() const = 0;
    virtual named_tags str_tags() const = 0;
};

} // namespace mlog
