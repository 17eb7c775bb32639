#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TfraPeriodo;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEditNum;
class TKxLocateCode;
class TLookUpForm;

// "Notificação de NF Eletronica / RPS": the clients of the notes picked by
// period, client and numbers are told by e-mail where to see their NFS-e, or
// sent their RPS document, one e-mail per marked note, each logged.
class TFrmNotificacaoNFEletronica final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmNotificacaoNFEletronica(QWidget* parent = nullptr);
    ~TFrmNotificacaoNFEletronica() override;

    TfraPeriodo* FraPeriodo;
    TKxLocateCode* FK_CLIFOR;
    TKxEditNum* NumNota;
    TLookUpForm* lkpnota;
    TKxEditNum* Rps;
    TLookUpForm* LookUpRps;
    QCheckBox* CkbCopia;
    QButtonGroup* rdTipo;   // 0 "NF Eletrônica", 1 "RPS"
    QWidget* TabSheet1;
    TKxDbGrid* KxDbGrid1;
    QPushButton* btnTodos;
    QPushButton* btnNenhum;
    QWidget* TabSheet2;
    QPlainTextEdit* MemoLog;

    TKxDataSet* Lista() const { return m_lista.get(); }
    TKxClientDataSet* Filtros() const { return m_temp.get(); }
    int Tipo() const;

    // Handlers, also for tests.
    void TabSheet1Show();
    void TabSheet2Show();
    void btnTodosClick();
    void btnNenhumClick();

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    // Marks or clears the current row and every one after it; the current
    // row stays current.
    void MarcaDaqui(bool marca);

    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
    std::unique_ptr<TKxDataSet> m_lista;
    TKxDataSource* m_ds;
};
