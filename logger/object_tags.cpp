/*
 * Keeps the tags of one object on top of an unchanging snapshot of the tags it started from; a
 * lookup tries its own first and then the inherited ones. QString values wait in a small pending
 * array and are converted to wide strings only when tags are read, a wide value is set or the
 * array is full. The lock below guards the pending array, the wide maps and the cached snapshot.
 */
#include "find_tag.h"
#include <weftline/logger/object_tags.h>

#include <mutex>

namespace mlog {

namespace {

// One lock for all objects' tags: they are set while an object is built and
// read when a line is written, both too seldom to contend.
std::mutex& objectTagsLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

// Once this exists, the pending array is empty and stays so.
struct object_tags::wide_tags
{
    named_tags named;
    std::map<int, string_type> indexed;
};

object_tags::object_tags(tag_provider<wchar_t> const& a_origin)
    : object_tags(a_origin.snapshot())
{
}

object_tags::object_tags(std::shared_ptr<flat_tags const> a_inherited)
    : m_inherited(std::move(a_inherited))
{
}

object_tags::~object_tags() = default;

// Call with objectTagsLock held. Emptying each entry lets go of its QString, which would otherwise
// live on in the array.
object_tags::wide_tags& object_tags::wide() const
{
    if (!m_wide) {
        m_wide = std::make_unique<wide_tags>();
        for (int i = 0; i < m_pendingCount; ++i) {
            m_wide->named[m_pending[i].name] = m_pending[i].value.toStdWString();
            m_pending[i] = pending_tag();
        }
        m_pendingCount = 0;
    }
    return *m_wide;
}

wchar_t const* object_tags::get_tag(wchar_t const* a_name) const
{
    {
        std::lock_guard<std::mutex> lock(objectTagsLock());
        if (wchar_t const* const own = detail::findTag(wide().named, a_name))
            return own;
    }
    return m_inherited->get_tag(a_name);
}

wchar_t const* object_tags::get_tag(int a_index) const
{
    {
        std::lock_guard<std::mutex> lock(objectTagsLock());
        auto const& indexed = wide().indexed;
        auto const found = indexed.find(a_index);
        if (found != indexed.end())
            return found->second.c_str();
    }
    return m_inherited->get_tag(a_index);
}

void object_tags::set_tag(wchar_t const* a_name, string_type const& a_value)
{
    std::lock_guard<std::mutex> lock(objectTagsLock());
    wide().named[a_name] = a_value;
    m_snapshot.reset();
}

void object_tags::set_tag(int a_index, string_type const& a_value)
{
    std::lock_guard<std::mutex> lock(objectTagsLock());
    wide().indexed[a_index] = a_value;
    m_snapshot.reset();
}

void object_tags::set_tag(wchar_t const* a_name, QString const& a_value)
{
    std::lock_guard<std::mutex> lock(objectTagsLock());
    m_snapshot.reset();
    if (!m_wide) {
        for (int i = 0; i < m_pendingCount; ++i) {
            if (m_pending[i].name == a_name) {
                m_pending[i].value = a_value;
                return;
            }
        }
        if (m_pendingCount < kPendingTags) {
            m_pending[m_pendingCount++] = pending_tag { a_name, a_value };
            return;
        }
    }
    // Reached when the maps already exist or a new name finds the array full; wide() then moves
    // the waiting tags over first.
    wide().named[a_name] = a_value.toStdWString();
}

// Call with the lock held. insert leaves names alone that are already there: own {b:3} over
// inherited {a:1, b:2} gives {a:1, b:3}.
object_tags::named_tags object_tags::allNamed() const
{
    named_tags all = wide().named;
    named_tags const inherited = m_inherited->str_tags();
    all.insert(inherited.begin(), inherited.end());
    return all;
}

// The caller owns the result. Waiting tags are copied as they wait, so a copy costs no conversion.
tag_provider<wchar_t>* object_tags::copy() const
{
    auto* result = new object_tags(m_inherited);
    std::lock_guard<std::mutex> lock(objectTagsLock());
    result->m_pending = m_pending;
    result->m_pendingCount = m_pendingCount;
    if (m_wide)
        result->m_wide = std::make_unique<wide_tags>(*m_wide);
    return result;
}

std::shared_ptr<detail::default_tag_provider<wchar_t> const> object_tags::snapshot() const
{
    std::lock_guard<std::mutex> lock(objectTagsLock());
    if (!m_snapshot) {
        std::map<int, string_type> indexed = wide().indexed;
        std::map<int, string_type> const inherited = m_inherited->str_indexed();
        indexed.insert(inherited.begin(), inherited.end());
        // allNamed and not str_tags, which would lock the mutex a second time while it is held
        // here.
        m_snapshot = std::make_shared<flat_tags>(std::make_shared<named_tags const>(allNamed()), std::move(indexed));
    }
    return m_snapshot;
}

object_tags::named_tags object_tags::str_tags() const
{
    std::lock_guard<std::mutex> lock(objectTagsLock());
    return allNamed();
}

} // namespace mlog
