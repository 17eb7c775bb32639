#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>

class QTableView;
class TDCMetaManager;
class TKxClientDataSet;

// The dictionary's domains in a grid: the administrator changes, adds and
// removes them, and they are stored as the DOMAINS object when the last page
// is reached. A row needs a name and a data type before it is posted.
class TmanDomain : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    // Nil: the program-wide dictionary manager.
    explicit TmanDomain(QWidget* parent = nullptr, TDCMetaManager* manager = nullptr);
    ~TmanDomain() override;

    // The data type column's choices, then the grid from the manager's domains.
    void Init();
    // The grid again from the manager's domains.
    void FillGrid();
    // The grid's rows become the manager's domains, which are stored; a failure
    // leaves the manager's domains as they were and raises.
    void SaveGrid();

    bool Loading() const { return m_loading; }
    bool Salvo() const { return m_salvo; }
    TDCMetaManager* Manager() const;
    // The names the data type column offers, by the codes they stand for.
    const QStringList& PickListDataType() const { return m_pickList; }

    // A domain's data type code shown as a name, and a name read back as a
    // code; a name that stands for no code reads as 0.
    static QString NomeTipoDado(int code);
    static int CodigoTipoDado(const QString& name);

    TKxClientDataSet* cdsDomains;
    QTableView* grdDomains;
    QWidget* tsLista;
    QWidget* tsRegistrado;

protected:
    void FormCreate() override;
    // The row in edit is posted before the domains are registered; a refused row stays.
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void ValidaLinha();

    TDCMetaManager* m_manager;
    QStringList m_pickList;
    bool m_loading = false;
    bool m_salvo = false;
};

// Opens the domain screen modally, prepared, and frees it afterwards.
void ShowDomains(QWidget* parent = nullptr);
