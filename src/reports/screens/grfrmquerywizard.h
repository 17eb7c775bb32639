#pragma once

#include "grfrmpadraowizard.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TGRQuery;
class TGRQueryXMLLayoutBuf;
class TGRFraParamEdit;
class TGRFraTreeCat;
class TmanAutorizacaoDest;

// "Assistente de configuração de modelos de consulta": creates a stored
// report ("ADICIONAR") or changes one ("EDITAR"): category, classification,
// breaks, parameters, title, layouts and users. Only Finish writes, the
// report, its layouts and its grants in one transaction.
class TGRFrmQueryWizard final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TGRFrmQueryWizard(QWidget* parent = nullptr);
    ~TGRFrmQueryWizard() override;

    // For "EDITAR", before SetMode: the report's key and its stored XML.
    void SetQueryKey(const QString& key, const QString& xml);
    void SetMode(const QString& mode);
    QString Mode() const { return m_mode; }
    TGRQuery* Query() const { return m_query.get(); }

    // The layout editor: true when the buffer holds the new layout. The
    // screens install the configuration screen; tests their own.
    using TLayoutEditor = std::function<bool(QWidget* owner, TGRQuery* query, TGRQueryXMLLayoutBuf* buffer,
                                             QTreeWidget* categoryTree)>;
    static TLayoutEditor LayoutEditor;

    QWidget* tsImport;
    QWidget* tsModel;
    QWidget* tsOrder;
    QWidget* tsBreak;
    QWidget* tsParams;
    QWidget* tsName;
    QWidget* TabSheet1;
    QWidget* tsRights;
    QWidget* tsFinish;
    QRadioButton* rbNewQuery;
    QRadioButton* rbImport;
    QComboBox* lcbQuery;
    QComboBox* dblCat;
    TGRFraTreeCat* fraCat;
    // The category tree's own tree ("TreeUser").
    QTreeWidget* TreeUser;
    QTreeWidget* fraListClas;
    QPushButton* btnClasUp;
    QPushButton* btnClasDown;
    QPushButton* btnClasDel;
    QTreeWidget* ListBreaks;
    TGRFraParamEdit* fraParamEdit1;
    QLineEdit* ldbTitulo;
    QTreeWidget* fraListLay;
    QPushButton* btnLayAdd;
    QPushButton* btnLayEdit;
    QPushButton* btnLayDel;
    QPushButton* btnLayUp;
    QPushButton* btnLayDown;
    TmanAutorizacaoDest* fraWF;
    QLabel* lblFinish;

    // The classification list: the tree node appended as an ascending order column.
    void AddOrder(QTreeWidgetItem* node);
    // Ascending becomes descending and back.
    void ToggleOrder(int row);
    void MoveOrder(int row, int delta);
    void RemoveOrder(int row);
    void ToggleBreak(int row);
    // 0 remove, 1 add, 3 edit, 4 up, 5 down.
    void LayoutAction(int action);
    // The categories the logged user may use (workflow ids), administrators all.
    const QList<qint64>& AuthorizedCategories() const { return m_authorizedCats; }
    void Finish();

    static const QString MsgSaveError;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PaginaExibida(QWidget* sheet) override;
    void FormShow() override;
    void FormActivate() override;

private:
    void LoadCategories();
    void CopyReport();
    void LoadOrderPage();
    void FillTree();
    void FillOrders();
    void FillBreaks();
    void FillParams();
    void FillLayouts();
    void RemoveCategoryFilter();
    void Cancel();

    std::unique_ptr<TGRQuery> m_query;
    QString m_mode = QStringLiteral("ADICIONAR");
    QString m_key;
    QString m_xml;
    QString m_loadedCat;
    QList<qint64> m_authorizedCats;
    bool m_rightsLoaded = false;
};
