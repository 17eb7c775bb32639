#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class TKxClientDataSet;

// A check-mark selection list over a data set (the company choice): one item
// per row, captioned by a field (and " - " and a second field when given),
// the key kept behind the item. Once bound to a list of keys the items carry
// check boxes and the list holds exactly the checked keys; in single-choice
// mode only the last checked item stays checked. The frame owns neither the
// data set nor the list.
class TfraSel : public QWidget {
    Q_OBJECT
public:
    explicit TfraSel(QWidget* parent = nullptr);
    ~TfraSel() override;

    QListWidget* List = nullptr;
    // Checking an item unchecks every other one.
    bool SelecaoUnica = false;

    void Bind(TKxClientDataSet* dataSet, const QString& captionField, const QString& secondField,
              const QString& keyField);
    // Rebuilds the items from the data set (unchecked); the first item gets the focus.
    void Load();
    // Turns the check boxes on and checks the items whose key is listed.
    void BindSelection(QStringList* keys);
    QStringList* Selecao() const { return m_keys; }
    void CheckAll(bool checked);

    int Count() const;
    QString Chave(int row) const;
    bool Marcado(int row) const;

private:
    void ItemChanged(QListWidgetItem* item);
    void SyncSelection(QListWidgetItem* item);

    TKxClientDataSet* m_dataSet = nullptr;
    QString m_captionField;
    QString m_secondField;
    QString m_keyField;
    QStringList* m_keys = nullptr;
    bool m_checkBoxes = false;
    bool m_loading = false;
    bool m_syncing = false;
};
