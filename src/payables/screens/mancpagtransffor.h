#pragma once

#include "entidadecustom.h"
#include "formpadraogeral.h"

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBEdit;
class TfinCPag;

// "Transferência de Título": moves the open balance of a pending payable
// title to another supplier, with the new title's dates, appropriation and
// cost centre. The transfer itself is the title's, in one transaction.
class TmanCPagTransfFor : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanCPagTransfFor(QWidget* parent = nullptr);
    ~TmanCPagTransfFor() override;

    // Opens the dialog on a title; true when a transfer was made.
    static bool Executa(qint64 titulo, QWidget* parent = nullptr);

    // Loads the title and proposes its current due and emission dates.
    void SetTitulo(qint64 titulo);
    bool Transferiu() const { return m_resultado; }
    TfinCPag* Titulo() const { return m_titulo.get(); }

    TKxDataSet* qNovo;
    TKxDataSet* qRateio;
    TKxDataSource* DS;
    TKxDataSource* DSNew;
    TKxDataSource* DsRateioApropFinan;
    TLabelDBEdit* NUMDOCTO;
    TKxLocateCode* FK_CliForAtual;
    TLabelDBEdit* DTVENCIMENTO;
    TLabelDBEdit* DTEMISSAO;
    TKxLocateCode* FK_CliForDestino;
    TLabelDBEdit* DtVencimentoDestino;
    TLabelDBEdit* DtEmissaoDestino;
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_CentroCusto;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    void FK_CliForDestinoExit();
    bool VerificaApropriacao();
    bool VerificaCentroCusto();
    void btnOkClick();

private:
    TEntidadeCustom::Ptr<TfinCPag> m_titulo;
    qint64 m_chave = -1;
    bool m_resultado = false;
};
