#pragma once

#include <weftline/logger/tag_provider.h>

#include <shared_mutex>

namespace mlog::detail {

template <class Char> class default_tag_provider : public tag_provider<Char>
{
public:
    using typename tag_provider<Char>::string_type;
    using typename tag_provider<Char>::named_tags;

    default_tag_provider() = default;

    Char const* get_tag(Char const* a_name) const override;
    Char const* get_tag(int a_index) const override;
    void set_tag(Char const* a_name, string_type const& a_value) override;
    void set_tag(int a_index, string_type const& a_value) override;
    tag_provider<Char>* copy() const override;
    named_tags str_tags() const override;

private:
    named_tags m_named;
    std::map<int, string_type> m_indexed;
    mutable std::shared_mutex m_lock;
};

extern template class default_tag_provider<wchar_t>;

} // namespace mlog::detail
