#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TGRfraListView;
class TGRMetaData;
class TGRObjectChildList;
class TGRQueryParam;
class TGRQueryParamList;

// The parameters of a query or of a category: fields dragged from the field
// tree become parameters; each has its title, type, condition, date option,
// extra list columns and preset values. The list's order is the stored order.
class TGRFraParamEdit final : public QWidget {
    Q_OBJECT
public:
    explicit TGRFraParamEdit(QWidget* parent = nullptr);

    // Bound by the owner; not owned.
    TGRQueryParamList* Params = nullptr;
    // Set on the category's fixed parameters.
    bool CategoryParams = false;
    // Nil: the program's report meta data.
    TGRMetaData* Meta = nullptr;

    QTreeWidget* TreeDB = nullptr;
    TGRfraListView* fraLstParams = nullptr;
    QGroupBox* gbDados = nullptr;
    QLineEdit* edCaption = nullptr;
    QComboBox* cbType = nullptr;
    QCheckBox* cbInfo = nullptr;
    QGroupBox* rgOpcData = nullptr;
    QRadioButton* rbData[3] = {};
    QLabel* lbCond = nullptr;
    QComboBox* cbCondType = nullptr;
    QCheckBox* cbCheckNulls = nullptr;
    QGroupBox* gbCols = nullptr;
    TGRfraListView* fraLstCols = nullptr;
    TGRfraListView* fraLstVal = nullptr;

    // The value form ("Parâmetros") on a list holding only the parameter;
    // tests put their own in (nil: the modal form).
    std::function<void(TGRQueryParamList*)> ExecValues;
    // The column chooser; tests put their own in (nil: the modal dialog).
    std::function<bool(TGRQueryParam*, TGRObjectChildList* taken)> ExecColumns;

    // A root with the text of the tree's first node and a copy of its subtree.
    void SetFieldTree(QTreeWidget* tree);
    void FillParams();
    TGRQueryParam* Shown() const { return m_shown; }
    void ShowParam();
    void StoreParam();
    // A new parameter for the field node (the drop on the list).
    TGRQueryParam* AddParamFor(QTreeWidgetItem* node);
    void RemoveParam();
    // Moves the selected parameter on screen and in the bound list.
    void MoveParam(int delta);
    void TypeChanged();
    void AddValues();
    void RemoveValue();
    void AddColumns();
    void RemoveColumn();
    void MoveColumn(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshLists();
    void ParamSelected(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void SyncParamOrder();

    TGRQueryParam* m_shown = nullptr;
    bool m_loading = false;
};
