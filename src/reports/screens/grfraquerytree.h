#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TKxClientDataSet;
class TKxConnection;
class TKxDataSet;

// The stored reports by report group: a group filter ("<Todos...>", the
// owner's custom groups as "<Personalizado...>", or one group) and the
// authorisation filter (a report shows when its WFID is 0, when the user is
// authorised to it for the activity, or always with ShowAll). A catalogued
// report file shows in bold with image 0.
class TFraQueryTree final : public QWidget {
    Q_OBJECT
public:
    explicit TFraQueryTree(QWidget* parent = nullptr);
    ~TFraQueryTree() override;

    QTreeWidget* Tree = nullptr;
    QComboBox* cbFilter = nullptr;

    // Set by the owner before loading.
    QString Activity;
    bool ShowAll = false;
    std::function<void()> OnChange;
    // Nil: the program's default connection.
    void SetConnection(TKxConnection* connection);

    // Call before LoadGroups.
    void SetCustomGroups(const QStringList& groupKeys);
    // Rebuilds the combo and the tree.
    void LoadGroups();
    // Fills the tree for the combo's entry; the same entry again does nothing.
    void Fill();
    QString GetSelectedKey() const;
    QString KeyOfNode(const QTreeWidgetItem* node) const;
    // Reopens the reports (new grants and reports show) and reloads.
    void Refresh();
    // Whether the node is a catalogued report file.
    bool IsCatalogued(const QTreeWidgetItem* node) const;

    TKxDataSet* GetDataSet();
    bool FilterRecord(TKxClientDataSet* dataSet) const;

    static const QString NoItems;

private:
    std::unique_ptr<TKxDataSet> m_dataSet;
    QPointer<TKxConnection> m_connection;
    QStringList m_customGroups;
    QStringList m_comboKeys;
    QList<qint64> m_authorized;
    QString m_applied;
    bool m_hasApplied = false;
    QLabel* m_label = nullptr;
};
