#pragma once

#include "entidadecustom.h"
#include "formpadraogeral.h"
#include "kxvalues.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDBMemo;
class TfinCPag;

// "Baixa de Título": one payment of one payable title, total or partial. It
// proposes the open balance with the interest and fine due today, takes
// deductions, additions, an advance and receivables of the same party offset
// against the payment ("Compensação"), checks the closing date and the user's
// approval limit, and posts it all in one transaction.
class TmanCPagDocBaixa : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanCPagDocBaixa(QWidget* parent = nullptr);
    ~TmanCPagDocBaixa() override;

    // Opens the screen modally on a pending or part-paid title; the account
    // of the write-off made in this call, 0 when none was.
    static int AbreBaixaCPag(qint64 titulo);
    // Points the screen at the title (before it is shown).
    void CarregaTitulo(qint64 titulo);
    // The title key as the second parameter (the authorisation return sends
    // "xml" and the key); a property tree with it is kept by the base.
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

    bool Baixou() const { return m_baixou; }
    int ContaBaixa() const { return m_contaBaixa; }
    TfinCPag* Titulo() const { return m_titulo.get(); }
    // The write-off being typed.
    TKxDataSet* Baixa() const;

    // --- design
    QTabWidget* pgc;
    QWidget* tsBaixa;
    QWidget* tsObservacoes;
    QWidget* tsCompensacao;
    QLineEdit* edtTitulo;
    QLineEdit* edtVencimento;
    QLineEdit* edtPrevisao;
    QLineEdit* edtValorTitulo;
    QLineEdit* edtValorLiquidoTitulo;
    QLineEdit* edtSaldoPagar;
    TKxLocateCode* FK_CLIFOR;
    QCheckBox* ChkAlterarConta;
    TKxLocateCode* FK_ContaCorrente;
    TLabelDBLookupCmb* FK_TIPODOC;
    TLabelDBEdit* NUMDOCTOPAG;
    TLabelDBEdit* DTEMISSAODOCTO;
    TLabelDBEdit* DTPAGAMENTO;
    TLabelDBEdit* VALORDOCTOPAG;
    QLineEdit* edtPagamentoLiquido;
    TLabelDBEdit* VALORABATIMENTO;
    TLabelDBEdit* VALOROUTRASDEDUC;
    TLabelDBEdit* VALORADIANTAMENTO;
    TLabelDBEdit* VALORDESCONTO;
    TLabelDBEdit* DESCRICAODEDUC;
    TLabelDBEdit* VALORJUROSPAG;
    TLabelDBEdit* VALORMULTAPAG;
    TLabelDBEdit* VALOROUTROSACRES;
    TLabelDBEdit* DESCRICAOACRES;
    TLabelDBMemo* OBSERVACAO;
    QPushButton* btnConsAdiantamentos;
    TKxDbGrid* dbgCompensacao;
    QLabel* lblTotaisCompensacao;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QWidget* pnlEdicao;
    QWidget* pnlBotoes;
    QPushButton* btnBaixaLiquid;
    QPushButton* btnCancelar;
    QPushButton* btnImprimirCheque;
    // Receivables of the party that may be offset (pk_crec, titulo, dtvencto,
    // saldoReceber, abatidoBaixa, situacao), by due date.
    TKxDataSet* cdsCompensacao;
    TKxDataSource* dsCompensacao;
    TKxDataSet* qFormaPagto;

    // --- handlers
    void FK_TIPODOCClick();
    void ValorDoctoPagExit();
    void ValorDescontoPagExit();
    void btnConsAdiantamentosClick();
    void ChkAlterarContaClick();
    // Selects or unselects the current compensation row.
    void MarcaCompensacao(bool selecionar);
    void btnMarcarTodosClick() { MarcaTodos(true); }
    void btnDesmarcarTodosClick() { MarcaTodos(false); }
    // The write-off's checks and the closing date; false when the action stops.
    bool ValidaDados();
    void btnBaixaLiquidClick();
    void btnCancelarClick();
    // Prints the cheque the write-off just made waits for, and closes.
    void btnImprimirChequeClick();
    QStringList Selecionados() const { return m_selecionados; }
    // "Pagamento Líquido" and the title's amounts as displayed.
    void AtualizaValores();

protected:
    void FormShow() override;

private:
    void MarcaTodos(bool selecionar);
    void TrataLinha(bool selecionar);
    void AtualizaTotaisCompensacao();
    void AtualizaFormaCompensacao();
    void CarregaCompensacao();
    void NovaBaixa();
    bool DentroDaAlcada();
    void Responde(const char* saida);
    TKxDecimal Valor(const char* campo) const;
    void SetaValor(const char* campo, const TKxDecimal& valor);

    TEntidadeCustom::Ptr<TfinCPag> m_titulo;
    TKxDataSource* m_dsBaixa;
    TKxDataSource* m_dsTitulo;
    qint64 m_chave = 0;
    QStringList m_selecionados;
    bool m_baixou = false;
    int m_contaBaixa = 0;
    bool m_aberto = false;
    bool m_marcando = false;
};
