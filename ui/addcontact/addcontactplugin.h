#pragma once

#include <weftline/plugin/cplugin.h>
#include <zyl/gui/iaddcontactplugin.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/isearchresults.h>

#include <QHash>
#include <QVariant>

class CAddContactWidget;
class CParamSearchContactWidget;
class IZylAccount;
class QWidget;

// The road by which the contact list grows: the add window for one uin,
// the search window for the rest, searches in the active Zyl account and
// the adding of the chosen contact to the chosen group. At most one of
// the two windows is open.
class CAddContactPlugin : public CPlugin, public virtual IAddContactPlugin
{
    Q_OBJECT
public:
    explicit CAddContactPlugin(Ptr<IPluginManager> const& a_manager);
    ~CAddContactPlugin() override;

    bool init() override;
    void setupInterconnections() override;
    void start() override;
    bool finish() override;
    sequence::deferred_result<void> close() override;
    Ptr<IGuiCore> guiCore() const override;
    void alert() override;
    bool isActiveWindow() override;

    // The open windows, null while closed.
    CAddContactWidget* addWidget() const { return m_addWidget; }
    CParamSearchContactWidget* searchWidget() const { return m_searchWidget; }

signals:
    void searchFinished(Ptr<ISearchResults> a_searchResult);
    void searchFinishedWithError();

public slots:
    void closeAll();
    void showSimple();
    void showParamSearch(Ptr<ISearchResults> a_searchResult);
    void onStartSearch(QString const& a_uin);
    void onStartSearch(QHash<QString, QVariant> const& a_params);
    void insertContact(ContactPtr a_contact, QString const& a_groupName);
    // The outcome of the search of that number; only the latest search's
    // reaches the window.
    void onSearchDone(quint64 a_search);
    void onSearchError(quint64 a_search);

private:
    enum class EDoneCallback
    {
        FromEventLoop,
        AtOnce,
    };

    void showAddWidget();
    void showSearchWidget(Ptr<ISearchResults> const& a_searchResult);
    void contactAdded(Ptr<IContact> const& a_contact);
    void runSearch(Ptr<ISearchResults> const& a_search, EDoneCallback a_done);
    bool isLatestSearch(quint64 a_search, wchar_t const* a_outcome) const;
    // Without an active Zyl account nothing can be searched or added: the
    // open window is only made usable again.
    Ptr<IZylAccount> activeAccountOrRelease();
    // Hidden and cut off from the plug-in at once, deleted from the event
    // loop: the window may be inside one of its own signals.
    void dispose(QWidget* a_window);

    CAddContactWidget* m_addWidget = nullptr;
    CParamSearchContactWidget* m_searchWidget = nullptr;
    Ptr<ISearchResults> m_searchResult;
    quint64 m_searchNumber = 0;
};
