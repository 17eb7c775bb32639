#pragma once

#include "formpadraogeral.h"

#include "kxvalues.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;

// The advance credits and debits of a client or supplier ("Consulta
// Créditos/Adiantamentos"), with their balance, which the write-off screens
// may take. SaldoSelecionado stays 0 unless "&Selecionar Saldo" was pressed.
class TmanConsAdiantamentos : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanConsAdiantamentos(QWidget* parent = nullptr);
    ~TmanConsAdiantamentos() override;

    qint64 PkCliFor = 0;
    QString TipoCliFor;
    // The document the caller asks from: its account, key, description and index.
    qint64 ContaCorrente = 0;
    qint64 PkDocumento = 0;
    QString Descricao;
    QString Indice;
    TKxDecimal SaldoSelecionado;
    TKxDecimal SaldoAtual() const { return m_saldo; }

    TKxDataSet* qAdiantamentos;
    TKxDataSource* dsAdiantamentos;
    TKxDbGrid* dbg;
    TKxEdit* edtSaldo;
    QGroupBox* grpTipoLancto;
    QButtonGroup* grpTipo;
    TKxLocateCode* FK_CLIFOR;
    QPushButton* btnOk;
    QPushButton* btnRetornar;

    // 0 "Ambos", 1 "à Pagar", 2 "à Receber".
    void SetFiltro(int indice);
    void CarregaAdiantamentos();
    void btnOkClick();
    void btnRetornarClick();
    // The grid's description of an entry by its value.
    static QString Historico(const TKxDecimal& valor);

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    std::unique_ptr<TKxClientDataSet> m_parte;
    TKxDataSource* m_dsParte = nullptr;
    TKxDecimal m_saldo;
    bool m_carregando = false;
};
