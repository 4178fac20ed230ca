#pragma once

#include <weftline/logger/default_tag_provider.h>

#include <QString>

#include <array>
#include <memory>

namespace mlog {

// The tags of an object made by the thousand, such as a contact: a snapshot
// of its origin's tags, shared with every object made from the same, and a
// few of its own kept as implicitly shared strings. Their wide form is made
// when a record first reads them, which a run logging errors only seldom does.
class object_tags final : public tag_provider<wchar_t>
{
public:
    explicit object_tags(tag_provider<wchar_t> const& a_origin);
    object_tags(object_tags const&) = delete;
    object_tags& operator=(object_tags const&) = delete;
    ~object_tags() override;

    wchar_t const* get_tag(wchar_t const* a_name) const override;
    wchar_t const* get_tag(int a_index) const override;
    void set_tag(wchar_t const* a_name, string_type const& a_value) override;
    void set_tag(int a_index, string_type const& a_value) override;
    // Keeps the text shared until a record reads it.
    void set_tag(wchar_t const* a_name, QString const& a_value);
    tag_provider* copy() const override;
    std::shared_ptr<detail::default_tag_provider<wchar_t> const> snapshot() const override;
    named_tags str_tags() const override;

private:
    struct wide_tags;
    struct pending_tag
    {
        wchar_t const* name = nullptr;
        QString value;
    };
    // The most an object of the kernel sets of its own.
    static constexpr int kPendingTags = 3;

    using flat_tags = detail::default_tag_provider<wchar_t>;

    explicit object_tags(std::shared_ptr<flat_tags const> a_inherited);
    // The own tags in wide form, made from the pending ones; under the lock.
    wide_tags& wide() const;
    // The own tags over the inherited ones; under the lock.
    named_tags allNamed() const;

    std::shared_ptr<flat_tags const> m_inherited;
    mutable std::array<pending_tag, kPendingTags> m_pending;
    mutable int m_pendingCount = 0;
    mutable std::unique_ptr<wide_tags> m_wide;
    // Built once while the tags stay unchanged: an account is the origin of
    // all its contacts.
    mutable std::shared_ptr<flat_tags const> m_snapshot;
};

} // namespace mlog
