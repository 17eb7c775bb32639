#pragma once

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TKxClientDataSet;

enum TGRListChange {
    lcState,      // a row's state image (1 unticked, 2 ticked) changed
    lcSelection,  // another row became the selected one
};

// A report-style list over a data set: one row per data-set row, its caption,
// an optional second column and the key kept behind the row. Rows are ticked
// through their state image; a bound list of keys follows the rows the user
// (or the frame itself) ticks. The frame owns neither the data set nor the list.
class TGRFraSel : public QWidget {
    Q_OBJECT
public:
    explicit TGRFraSel(QWidget* parent = nullptr);
    ~TGRFraSel() override;

    QTreeWidget* List = nullptr;

    // Item images (may be empty), the image index of every row (-1: none) and
    // the column captions; the second is used only while that column exists.
    void SetupColumns(const QVector<QIcon>& images, int imageIndex, const QString& caption1,
                    const QString& caption2);
    // With an empty second field the second column is removed.
    void Bind(TKxClientDataSet* dataSet, const QString& captionField, const QString& secondField,
                    const QString& keyField);
    // Rebuilds the rows from the data set (every row unticked), keeping the
    // list's enabled state and the selected index when still in range. The
    // bound key list is left as it is.
    void Load();
    // The data set onto the selected row's key (nothing without a selection).
    void LocateSelected();
    // First row whose caption equals the trimmed text, ignoring case; -1 when none.
    int IndexOfCaption(const QString& text) const;
    // The frame's reaction to a change of the list: a changed state image
    // updates the bound keys (for the frame's own changes); with Acompanha the
    // data set follows the selected row. Owners that set OnListChange call it first.
    void ListChange(QTreeWidgetItem* item, TGRListChange change);
    // The list of ticked keys; the rows whose key it holds are ticked.
    void BindSelection(QStringList* keys);
    QStringList* Selecao() const { return m_keys; }
    // Ticks or unticks every row.
    void CheckAll(bool checked);

    // Words shown in the second column for its stored codes ("0" "Ativo");
    // a code without a word shows as stored.
    void SetLegendas(const QHash<QString, QString>& legendas);

    // The data set follows the selected row.
    bool Acompanha = false;
    // Replaces the frame's own handling of list changes (see ListChange).
    std::function<void(TGRFraSel*, QTreeWidgetItem*, TGRListChange)> OnListChange;

    int Count() const;
    QTreeWidgetItem* Item(int row) const;
    // 1 unticked, 2 ticked.
    int Estado(int row) const;
    QString Chave(int row) const;
    TKxClientDataSet* DataSet() const { return m_dataSet; }

private:
    void ItemChanged(QTreeWidgetItem* item);
    void Dispatch(QTreeWidgetItem* item, TGRListChange change);
    void SetEstado(QTreeWidgetItem* item, bool checked);
    void SyncSelection(QTreeWidgetItem* item);
    void ApplyColumns();

    TKxClientDataSet* m_dataSet = nullptr;
    QString m_captionField;
    QString m_secondField;
    QString m_keyField;
    QHash<QString, QString> m_legendas;
    QVector<QIcon> m_images;
    int m_imageIndex = -1;
    QString m_caption1;
    QString m_caption2;
    QStringList* m_keys = nullptr;
    bool m_selfChange = false;
    bool m_loading = false;
    bool m_inChange = false;
};
