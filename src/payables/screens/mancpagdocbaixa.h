#pragma once

#include "entidadecustom.h"
#include "mantitulodocbaixa.h"

class TfinCPag;

// "Baixa de Título": one payment of one payable title, total or partial. It
// proposes the open balance with the interest and fine due today, takes
// deductions, additions, an advance and receivables of the same party offset
// against the payment ("Compensação"), checks the closing date and the user's
// approval limit, and posts it all in one transaction.
class TmanCPagDocBaixa : public TmanTituloDocBaixa {
    Q_OBJECT
public:
    explicit TmanCPagDocBaixa(QWidget* parent = nullptr);
    ~TmanCPagDocBaixa() override;

    // Opens the screen modally on a pending or part-paid title; the account
    // of the write-off made in this call, 0 when none was.
    static int AbreBaixaCPag(qint64 titulo);
    // The title key as the second parameter (the authorisation return sends
    // "xml" and the key); a property tree with it is kept by the base.
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

    TfinCPag* Titulo() const { return m_titulo.get(); }
    // Asks the title to pay when the screen opens from the menu without one;
    // an empty answer gives up. Tests replace it.
    static std::function<QString()> PedeTitulo;

    // --- design
    QLineEdit* edtSaldoPagar;
    TLabelDBEdit* NUMDOCTOPAG;
    TLabelDBEdit* DTPAGAMENTO;
    TLabelDBEdit* VALORDOCTOPAG;
    QLineEdit* edtPagamentoLiquido;
    TLabelDBEdit* VALORJUROSPAG;
    TLabelDBEdit* VALORMULTAPAG;
    QPushButton* btnImprimirCheque;

    // --- handlers
    void FK_TIPODOCClick() override;
    void btnBaixaLiquidClick() override;
    void btnCancelarClick() override;
    // Prints the cheque the write-off just made waits for, and closes.
    void btnImprimirChequeClick();

protected:
    TEntidadeCustom* EntidadeTitulo() const override;
    TEntidadeCustom* EntidadeBaixa() const override;
    int CriaDocumento(QGridLayout* grid) override;
    void CriaColunasCompensacao() override;
    void CriaBotoes(QHBoxLayout* botoes) override;
    void Conecta() override;
    bool PreparaAbertura() override;
    void ConfereAbertura() override;
    void AplicaAdiantamento(const TmanConsAdiantamentos& consulta) override;
    void IniciaBaixa() override;
    QDate DataInicial() override;
    TKxDecimal SaldoTitulo() override;
    TKxDecimal JurosTitulo() override;
    TKxDecimal MultaTitulo() override;
    TKxDecimal LiquidoTitulo() override;
    void MostraLiquidoBaixa() override;
    std::unique_ptr<TKxDataSet> ConsultaCompensacao(qint64 cliFor) override;
    bool SaldoCompensacao(qint64 chave, TKxDecimal& saldo) override;
    TKxDecimal ValorCompensacao(const TKxDecimal& valor, const TKxDecimal& deducoes,
                                const TKxDecimal& saldo) override;

private:
    bool DentroDaAlcada();
    void Responde(const char* saida);

    TEntidadeCustom::Ptr<TfinCPag> m_titulo;
};
