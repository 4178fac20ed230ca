#pragma once

#include <weftline/logger/tag_provider.h>

#include <memory>
#include <shared_mutex>

namespace mlog::detail {

// A copy shares the named tags it starts from with its origin and every
// other copy made from the same tags (a contact list makes two per contact):
// it keeps only the tags set on it since.
template <class Char> class default_tag_provider : public tag_provider<Char>
{
public:
    using typename tag_provider<Char>::string_type;
    using typename tag_provider<Char>::named_tags;

    using indexed_tags = std::map<int, string_type>;

    default_tag_provider() = default;
    default_tag_provider(std::shared_ptr<named_tags const> a_inherited, indexed_tags a_indexed);

    Char const* get_tag(Char const* a_name) const override;
    Char const* get_tag(int a_index) const override;
    void set_tag(Char const* a_name, string_type const& a_value) override;
    void set_tag(int a_index, string_type const& a_value) override;
    tag_provider<Char>* copy() const override;
    std::shared_ptr<default_tag_provider const> snapshot() const override;
    named_tags str_tags() const override;
    indexed_tags str_indexed() const;

private:
    // The tags a copy is made from, built once while they stay unchanged.
    std::shared_ptr<named_tags const> shared() const;
    Char const* find(Char const* a_name) const;

    std::shared_ptr<named_tags const> m_inherited;
    named_tags m_named;
    mutable std::shared_ptr<named_tags const> m_shared;
    mutable std::shared_ptr<default_tag_provider const> m_snapshot;
    indexed_tags m_indexed;
    mutable std::shared_mutex m_lock;
};

extern template class default_tag_provider<wchar_t>;

} // namespace mlog::detail
