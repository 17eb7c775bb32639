#include "kxdatasource.h"

#include "kxdatalink.h"

#include <QHash>

namespace kxdatasource {

// Rights by data set. A data set that is a QObject leaves the table when it is
// destroyed; the others are removed by whoever set them.
struct TRightsEntry {
    QString Direitos;
    QPointer<QObject> Guard;
    bool Guarded = false;
};

QHash<const TKxClientDataSet*, TRightsEntry>& Rights()
{
    static QHash<const TKxClientDataSet*, TRightsEntry> rights;
    return rights;
}

} // namespace kxdatasource

TKxDataSource::TKxDataSource(QObject* owner) : QObject(owner) {}

TKxDataSource::~TKxDataSource()
{
    // The controls may outlive their source (a screen that creates it before
    // them): each link is let go and shows nothing.
    const QVector<TKxDataLink*> links = std::exchange(m_links, {});
    for (TKxDataLink* link : links)
        link->DataSourceGone();
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = nullptr;
}

void TKxDataSource::SetDataSet(TKxClientDataSet* value)
{
    if (value == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = value;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    NotifyLinks(deUpdateState, nullptr);
    m_lastState = State();
    NotifyLinks(deLayoutChange, nullptr);
}

void TKxDataSource::DataSetDestroyed(TKxClientDataSet* dataSet)
{
    if (dataSet != m_dataSet)
        return;
    // The data set is half gone: forget it without touching it; the links
    // learn that they are inactive and drop their fields.
    m_dataSet = nullptr;
    NotifyLinks(deUpdateState, nullptr);
    m_lastState = dsInactive;
}

void TKxDataSource::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    NotifyLinks(deUpdateState, nullptr);
    m_lastState = State();
}

TDataSetState TKxDataSource::State() const
{
    return m_dataSet && m_enabled ? m_dataSet->State() : dsInactive;
}

void TKxDataSource::Edit()
{
    if (AutoEdit && State() == dsBrowse && PermiteEditar(m_dataSet))
        m_dataSet->Edit();
}

void TKxDataSource::SetDireitos(TKxClientDataSet* dataSet, const QString& direitos)
{
    if (!dataSet)
        return;
    auto& rights = kxdatasource::Rights();
    if (direitos.isEmpty()) {
        rights.remove(dataSet);
        return;
    }
    kxdatasource::TRightsEntry entry;
    entry.Direitos = direitos;
    if (QObject* object = dynamic_cast<QObject*>(dataSet)) {
        entry.Guard = object;
        entry.Guarded = true;
    }
    rights.insert(dataSet, entry);
}

QString TKxDataSource::Direitos(TKxClientDataSet* dataSet)
{
    auto& rights = kxdatasource::Rights();
    auto it = rights.find(dataSet);
    if (it == rights.end())
        return QString();
    if (it->Guarded && it->Guard.isNull()) {
        // A data set destroyed at this address; the entry was not its.
        rights.erase(it);
        return QString();
    }
    return it->Direitos;
}

bool TKxDataSource::PermiteEditar(TKxClientDataSet* dataSet)
{
    if (!dataSet)
        return false;
    const QString direitos = Direitos(dataSet);
    if (direitos.isEmpty())
        return true;
    const int position = dataSet->IsEmpty() ? 0 : 1;
    return direitos.mid(position, 1) == QLatin1String("1");
}

void TKxDataSource::AddLink(TKxDataLink* link)
{
    if (!m_links.contains(link))
        m_links.push_back(link);
}

void TKxDataSource::RemoveLink(TKxDataLink* link)
{
    m_links.removeAll(link);
}

void TKxDataSource::NotifyLinks(TKxDataEvent event, TKxField* field)
{
    const QVector<TKxDataLink*> links = m_links;
    for (TKxDataLink* link : links) {
        if (m_links.contains(link))
            link->DataSetEvent(m_dataSet, event, field);
    }
}

void TKxDataSource::DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field)
{
    if (dataSet != m_dataSet || !m_enabled)
        return;
    NotifyLinks(event, field);
    switch (event) {
    case deUpdateState:
        if (State() != m_lastState) {
            m_lastState = State();
            if (OnStateChange)
                OnStateChange(this);
        }
        break;
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, event == deFieldChange ? field : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}
