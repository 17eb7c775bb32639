#pragma once

#include "grband.h"
#include "grsizeablepanel.h"

#include <QDialog>
#include <QTreeWidget>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TGRBand;
class TGRCustomBand;
class TGRCustomReportPanel;
class TGRMasterBand;
class TGRPublishedProps;
class TGRQuery;
class TGRQueryBreak;
class TGRQueryColumn;
class TGRQueryMasterBand;
class TGRQueryXMLLayoutBuf;
class TGRSizeablePanel;
class TCheckTreeView;

// One node of the band tree: the break it stands for (break nodes only),
// the band it switched on (nil when off) and its kind: 0 break, 1 header,
// 2 footer, 3 totalizer, 4 page header, 5 page footer.
class TGRBreakBandInfo {
public:
    TGRQueryBreak* Break = nullptr;
    QPointer<TGRBand> Band;
    quint8 Kind = 0;
};

// "Configuração de layout de impressão": one print layout of a stored report
// drawn on its page. The band tree switches bands on per break; columns,
// other objects and calculated fields are dropped on the bands; the property
// grid edits the chosen object or band. OK writes the page's XML into the
// layout buffer; nothing reaches the database here.
class TfrmLayoutConfig final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLayoutConfig(QWidget* parent = nullptr);
    ~TfrmLayoutConfig() override;

    void SetLayout(TGRQuery* query, TGRQueryXMLLayoutBuf* buffer);
    void SetCategoryTree(QTreeWidget* tree) { m_categoryTree = tree; }

    // The equation form of calculated fields: false on cancel; name and
    // equation in and out. Installed by the screens that have it.
    using TEquationEditor = std::function<bool(QWidget* owner, TGRQuery* query, QString& name, QString& equation)>;
    static TEquationEditor EquationEditor;

    TCheckTreeView* BandsTree;
    QTreeWidget* TreeCols;
    QTreeWidget* objList;
    QListWidget* CalcFields;
    QPushButton* btnAddCF;
    QPushButton* btnEditCF;
    QPushButton* btnExcCF;
    QComboBox* cbControls;
    QTableWidget* PropsValues;
    QToolButton* btnDel;
    QToolButton* btnPageProp;
    QScrollArea* ScrollBox;
    TGRQueryMasterBand* Layout;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TGRBreakBandInfo* Info(QTreeWidgetItem* node) const;
    // The node of the band tree that holds the band, or nil.
    QTreeWidgetItem* NodeOfBand(const TGRCustomBand* band) const;
    // Checks or unchecks a node as a click on its mark would (the band states follow).
    void SetNodeChecked(QTreeWidgetItem* node, bool checked);
    void ApplyBandStates();

    // Creates the object a drag from source (TreeCols, objList, CalcFields)
    // gives on the band at the cell of the point; nil when it gives none.
    TGRCustomReportPanel* DropOn(TGRBand* band, QObject* source, int x, int y);
    void Copy(TGRCustomReportPanel* panel);
    TGRCustomReportPanel* Paste(TGRBand* band);
    QString Clipboard() const { return m_clipboard; }

    // Shows the object's or band's properties in the grid.
    void ShowProps(TGRSizeablePanel* item);
    TGRSizeablePanel* ShownItem() const { return m_shown; }
    // Stores a value typed into a row and applies the list to the item.
    void SetPropValue(const QString& name, const QString& value);
    QString PropValue(const QString& name) const;
    // The text the function editor starts with for the row ("Funcao" or "Imprimir Se").
    QString FunctionStartText(const QString& row) const;
    // The ellipsis of "Texto", "Funcao", "Imprimir Se" and "Arquivo".
    void EditRow(const QString& row);
    static QString ImageFilter();

    void btnOKClick();
    void btnCancelClick();
    void btnDelClick();
    void btnPagePropClick();
    void btnAddCFClick();
    void btnEditCFClick();
    void btnExcCFClick();
    void FillCalcFields();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Setup();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, quint8 kind, TGRQueryBreak* brk,
                             TGRBand* band);
    void FillBandTree();
    void FillColumnTree();
    void FillObjectTree();
    void ApplyNode(QTreeWidgetItem* node);
    void BandChange(TGRCustomBand* band, int code);
    void PanelChange(TGRCustomReportPanel* panel, int code);
    void ApplyShownProps();
    void ClearProps();
    void SelectNode(QTreeWidgetItem* node);
    QString ControlCaption(QObject* item) const;
    int ControlIndex(QObject* item) const;
    void UpdateCFButtons();
    void EditCalcField(bool add);

    TGRQuery* m_query = nullptr;
    TGRQueryXMLLayoutBuf* m_buffer = nullptr;
    QPointer<QTreeWidget> m_categoryTree;
    std::vector<std::unique_ptr<TGRBreakBandInfo>> m_infos;
    QPointer<TGRSizeablePanel> m_shown;
    std::unique_ptr<TGRPublishedProps> m_props;
    bool m_filling = false;
    bool m_applying = false;
    bool m_explicitCancel = false;
    bool m_setupDone = false;
    QString m_clipboard;
};

// "Propriedades da página": paper, orientation and margins (lines) of a page.
class TGRFrmPageProp final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmPageProp(QWidget* parent = nullptr);
    QComboBox* cbPaper;
    QRadioButton* rbpoPort;
    QRadioButton* rbpoLand;
    QSpinBox* edLeft;
    QSpinBox* edRight;
    QSpinBox* edTop;
    QSpinBox* edBottom;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    void ReadPage(TGRMasterBand* page);
    void WritePage(TGRMasterBand* page) const;
};

// "Editar Texto": a memo without word wrap.
class TGRFrmStringEdit final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmStringEdit(QWidget* parent = nullptr);
    QPlainTextEdit* Texto;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
