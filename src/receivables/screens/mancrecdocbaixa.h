#pragma once

#include "entidadecustom.h"
#include "formpadraogeral.h"
#include "kxvalues.h"

#include <QList>
#include <QStringList>

#include <memory>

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
class TfinCRec;
struct TCompensacaoCRec;

// "Baixa de Título": one receipt against one receivable title. It proposes
// the open balance with the interest and fine due today, takes deductions,
// additions, the client's credit and payables of the same party offset
// against the receipt ("Compensação"), and posts it all in one transaction.
class TmanCRecDocBaixa : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanCRecDocBaixa(QWidget* parent = nullptr);
    ~TmanCRecDocBaixa() override;

    // Opens the screen modally on the title; the account of the receipt
    // posted, 0 when none was.
    static int Executa(qint64 titulo);
    // Points the screen at the title (before it is shown).
    void CarregaTitulo(qint64 titulo);
    bool Baixou() const { return m_baixou; }
    int ContaBaixa() const { return m_contaBaixa; }
    TfinCRec* Titulo() const { return m_titulo.get(); }
    // The receipt being typed.
    TKxDataSet* Baixa() const;

    // Writes off one payable by a compensation, in the caller's transaction:
    // a gross payment of the offset whose net is zero, without account movement.
    static void CompensaTituloPagar(const TCompensacaoCRec& compensacao);

    // --- design
    QTabWidget* pgc;
    QWidget* tsBaixa;
    QWidget* tsObservacoes;
    QWidget* tsCompensacao;
    QLineEdit* edtTitulo;
    QLineEdit* edtVencimento;
    QLineEdit* edtValorTitulo;
    QLineEdit* edtValorLiquidoTitulo;
    QLineEdit* edtSaldoReceber;
    TKxLocateCode* FK_CLIFOR;
    QCheckBox* ChkAlterarConta;
    TKxLocateCode* FK_ContaCorrente;
    TLabelDBLookupCmb* FK_TIPODOC;
    TLabelDBEdit* DTEMISSAODOCTO;
    TLabelDBEdit* NUMDOCTOREC;
    TLabelDBEdit* EMITENTE;
    TLabelDBEdit* DTRECEBIMENTO;
    TLabelDBEdit* VALORDOCTOREC;
    QLineEdit* edtRecebimentoLiquido;
    QLineEdit* dtBasePagamentoComissao;
    TLabelDBEdit* VALORABATIMENTO;
    TLabelDBEdit* VALOROUTRASDEDUC;
    TLabelDBEdit* VALORADIANTAMENTO;
    TLabelDBEdit* VALORDESCONTO;
    TLabelDBEdit* DESCRICAODEDUC;
    TLabelDBEdit* VALORJUROSREC;
    TLabelDBEdit* VALORMULTAREC;
    TLabelDBEdit* VALOROUTROSACRES;
    TLabelDBEdit* DESCRICAOACRES;
    TLabelDBMemo* OBSERVACAO;
    QPushButton* btnConsAdiantamentos;
    QPushButton* btnRecalculaValores;
    TKxDbGrid* dbgCompensacao;
    QLabel* lblTotaisCompensacao;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QWidget* pnlBotoes;
    QPushButton* btnBaixaLiquid;
    QPushButton* btnCancelar;
    // Payables of the party that may be offset (pk_cpag, titulo, dtvencto,
    // saldoPagar, abatidoBaixa, situacao).
    TKxDataSet* cdsCompensacao;
    TKxDataSource* dsCompensacao;
    TKxDataSet* qFormaPagto;

    // --- handlers
    void FK_TIPODOCClick();
    void ValorDoctoRecExit();
    void ValorDescontoRecExit();
    void DtRecebimentoExit();
    // False (after its message) for a commission base date before the receipt date.
    bool dtBasePagamentoComissaoExit();
    void btnRecalculaValoresClick();
    void btnConsAdiantamentosClick();
    void ChkAlterarContaClick();
    // Selects or unselects the current compensation row.
    void MarcaCompensacao(bool selecionar);
    void btnMarcarTodosClick() { MarcaTodos(true); }
    void btnDesmarcarTodosClick() { MarcaTodos(false); }
    // The receipt's checks and the closing date; false when the action stops.
    bool ValidaDados();
    void btnBaixaLiquidClick();
    QStringList Selecionados() const { return m_selecionados; }
    // "Recebimento Líquido" and the title's amounts as displayed.
    void AtualizaValores();

protected:
    void FormShow() override;

private:
    void MarcaTodos(bool selecionar);
    void TrataLinha(bool selecionar);
    void AtualizaTotaisCompensacao();
    // The payment form follows the compensation rows selected.
    void AtualizaFormaCompensacao();
    void CarregaCompensacao();
    void NovaBaixa();
    TKxDecimal Valor(const char* campo) const;
    void SetaValor(const char* campo, const TKxDecimal& valor);

    TEntidadeCustom::Ptr<TfinCRec> m_titulo;
    TKxDataSource* m_dsBaixa;
    TKxDataSource* m_dsTitulo;
    qint64 m_chave = 0;
    QStringList m_selecionados;
    bool m_baixou = false;
    int m_contaBaixa = 0;
    bool m_aberto = false;
    bool m_marcando = false;
};
