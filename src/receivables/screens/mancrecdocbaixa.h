#pragma once

#include "entidadecustom.h"
#include "mantitulodocbaixa.h"

class TfinCRec;
struct TCompensacaoCRec;

// "Baixa de Título": one receipt against one receivable title. It proposes
// the open balance with the interest and fine due today, takes deductions,
// additions, the client's credit and payables of the same party offset
// against the receipt ("Compensação"), and posts it all in one transaction.
class TmanCRecDocBaixa : public TmanTituloDocBaixa {
    Q_OBJECT
public:
    explicit TmanCRecDocBaixa(QWidget* parent = nullptr);
    ~TmanCRecDocBaixa() override;

    // Opens the screen modally on the title; the account of the receipt
    // posted, 0 when none was.
    static int Executa(qint64 titulo);

    TfinCRec* Titulo() const { return m_titulo.get(); }

    // Writes off one payable by a compensation, in the caller's transaction:
    // a gross payment of the offset whose net is zero, without account movement.
    static void CompensaTituloPagar(const TCompensacaoCRec& compensacao);

    // --- design
    QLineEdit* edtSaldoReceber;
    TLabelDBEdit* NUMDOCTOREC;
    TLabelDBEdit* EMITENTE;
    TLabelDBEdit* DTRECEBIMENTO;
    TLabelDBEdit* VALORDOCTOREC;
    QLineEdit* edtRecebimentoLiquido;
    QLineEdit* dtBasePagamentoComissao;
    TLabelDBEdit* VALORJUROSREC;
    TLabelDBEdit* VALORMULTAREC;
    QPushButton* btnRecalculaValores;

    // --- handlers
    void FK_TIPODOCClick() override;
    void DtRecebimentoExit();
    // False (after its message) for a commission base date before the receipt date.
    bool dtBasePagamentoComissaoExit();
    void btnRecalculaValoresClick();
    void btnBaixaLiquidClick() override;

protected:
    TEntidadeCustom* EntidadeTitulo() const override;
    TEntidadeCustom* EntidadeBaixa() const override;
    int CriaDocumento(QGridLayout* grid) override;
    QPushButton* CriaBotaoAcrescimos() override;
    void Conecta() override;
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
    TEntidadeCustom::Ptr<TfinCRec> m_titulo;
};
