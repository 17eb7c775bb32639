#pragma once

#include "formpadraogeral.h"
#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TEntidadeCustom;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxField;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDBMemo;
class TmanConsAdiantamentos;

// "Baixa de Título": the write-off screen a receivable and a payable title
// share. It proposes the open balance with the interest and fine due today,
// takes deductions, additions, an advance and titles of the other side of the
// same party offset against it ("Compensação"), and checks the closing date.
// The subclass owns the title, its write-off and the posting; what differs in
// names and captions comes in the description, what differs in behaviour in
// the virtual steps below.
class TmanTituloDocBaixa : public TFormPadraoGeral {
    Q_OBJECT
public:
    // What a receivable and a payable write-off name apart.
    struct TDescricao {
        QString SqlFormaPagto;         // the payment forms offered
        QString ChaveCompensacao;      // key column of the offset rows ("pk_crec")
        QString SaldoCompensacao;      // balance column of the offset rows ("saldoReceber")
        QString CampoData;             // the write-off's date ("DTPAGAMENTO")
        QString CampoValor;            // the amount paid or received ("VALORDOCTOPAG")
        QString CampoJuros;            // interest paid ("VALORJUROSPAG")
        QString CampoMulta;            // fine paid ("VALORMULTAPAG")
        QString EdtSaldo;              // object name of the open balance ("edtSaldoPagar")
        QString RotuloSaldo;           // its caption ("Saldo à Pagar")
        QString CampoPrevisao;         // the title's expected date shown after the due date, when any ("DTPREVISAOPAG")
        QString RotuloPrevisao;        // its caption ("Previsão Pagto.")
        QString RotuloCliFor;          // "Fornecedor"
        QString CamposListaCliFor;     // list fields of the party's lookup, when any
        QString FiltroCliFor;          // the party's lookup condition
        QString RotuloAlterarConta;    // "Alterar Conta Débito"
        QString TextoAdiantamentos;    // the advances button's text
        QString DicaAdiantamentos;     // and its tool tip, when any
        QString TipoCliFor;            // the advances consultation's side ("F")
        QString LadoTaxa;              // the card operator's fee side ("P")
        QString TextoBaixar;           // "&Baixa"
        QString Operacao;              // "pagamento": the word the messages use
        bool CompensacaoSoVisivel = false;  // offset rows read only when the tab shows
        bool TotalZeroSemSelecao = false;   // the total offset reads 0 with no row selected
    };

    TmanTituloDocBaixa(const TDescricao& descricao, QWidget* parent);
    ~TmanTituloDocBaixa() override;

    // Points the screen at the title (before it is shown).
    void CarregaTitulo(qint64 titulo);

    bool Baixou() const { return m_baixou; }
    int ContaBaixa() const { return m_contaBaixa; }
    // The write-off being typed.
    TKxDataSet* Baixa() const;

    // --- design
    QTabWidget* pgc;
    QWidget* tsBaixa;
    QWidget* tsObservacoes;
    QWidget* tsCompensacao;
    QLineEdit* edtTitulo;
    QLineEdit* edtVencimento;
    QLineEdit* edtPrevisao = nullptr;  // only when the description names the expected date
    QLineEdit* edtValorTitulo;
    QLineEdit* edtValorLiquidoTitulo;
    TKxLocateCode* FK_CLIFOR;
    QCheckBox* ChkAlterarConta;
    TKxLocateCode* FK_ContaCorrente;
    TLabelDBLookupCmb* FK_TIPODOC;
    TLabelDBEdit* DTEMISSAODOCTO;
    TLabelDBEdit* VALORABATIMENTO;
    TLabelDBEdit* VALOROUTRASDEDUC;
    TLabelDBEdit* VALORADIANTAMENTO;
    TLabelDBEdit* VALORDESCONTO;
    TLabelDBEdit* DESCRICAODEDUC;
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
    // Titles of the other side of the party that may be offset (key, titulo,
    // dtvencto, balance, abatidoBaixa, situacao).
    TKxDataSet* cdsCompensacao;
    TKxDataSource* dsCompensacao;
    TKxDataSet* qFormaPagto;

    // --- handlers
    virtual void FK_TIPODOCClick() = 0;
    virtual void btnBaixaLiquidClick() = 0;
    virtual void btnCancelarClick();
    void btnConsAdiantamentosClick();
    void ChkAlterarContaClick();
    // Selects or unselects the current compensation row.
    void MarcaCompensacao(bool selecionar);
    void btnMarcarTodosClick() { MarcaTodos(true); }
    void btnDesmarcarTodosClick() { MarcaTodos(false); }
    // The write-off's checks and the closing date; false when the action stops.
    bool ValidaDados();
    QStringList Selecionados() const { return m_selecionados; }
    // The liquid amounts and the title's balance as displayed.
    void AtualizaValores();

protected:
    // Runs a handler of a control; its failure is shown and goes no further.
    template <class F>
    static void Protegido(F&& acao)
    {
        try {
            acao();
        } catch (...) {
            MostraErro(std::current_exception());
        }
    }
    static void MostraErro(std::exception_ptr erro);
    static QString Formata(const TKxDecimal& valor);
    static TKxDecimal Decimal(TKxField* campo);

    // Builds the screen; the subclass calls it from its constructor, once its
    // title exists, with the write-off's and the title's data sets.
    void Monta(TKxDataSet* baixa, TKxDataSet* titulo);
    TLabelDBEdit* Edit(QWidget* pai, const QString& nome, const QString& caption, const QString& campo);
    static QLineEdit* Mostra(QWidget* pai, const QString& nome);
    static void Rotulado(QGridLayout* grid, int linha, int coluna, const QString& caption, QWidget* w);
    // The payment form's lookup on the write-off page (FK_TIPODOC).
    TLabelDBLookupCmb* CriaFormaPagto();

    // --- steps of the subclass
    virtual TEntidadeCustom* EntidadeTitulo() const = 0;
    virtual TEntidadeCustom* EntidadeBaixa() const = 0;
    // The document rows of the write-off page (form, number, date, amount,
    // liquid); the next free row.
    virtual int CriaDocumento(QGridLayout* grid) = 0;
    // A button beside the additions, when any.
    virtual QPushButton* CriaBotaoAcrescimos() { return nullptr; }
    virtual void CriaColunasCompensacao() {}
    // Buttons before the posting one.
    virtual void CriaBotoes(QHBoxLayout* /*botoes*/) {}
    // Connections of the subclass's own controls.
    virtual void Conecta() {}
    // False when the screen has nothing to show (its message given).
    virtual bool PreparaAbertura() { return true; }
    virtual void ConfereAbertura() {}
    virtual void AplicaAdiantamento(const TmanConsAdiantamentos& consulta) = 0;
    virtual void IniciaBaixa() = 0;
    virtual QDate DataInicial() = 0;
    virtual TKxDecimal SaldoTitulo() = 0;
    virtual TKxDecimal JurosTitulo() = 0;
    virtual TKxDecimal MultaTitulo() = 0;
    virtual TKxDecimal LiquidoTitulo() = 0;
    virtual void MostraLiquidoBaixa() = 0;
    // The open balance of an offset title, none when it does not load.
    virtual std::unique_ptr<TKxDataSet> ConsultaCompensacao(qint64 cliFor) = 0;
    virtual bool SaldoCompensacao(qint64 chave, TKxDecimal& saldo) = 0;
    virtual TKxDecimal ValorCompensacao(const TKxDecimal& valor, const TKxDecimal& deducoes,
                                        const TKxDecimal& saldo) = 0;

    virtual void ValorDoctoExit();
    virtual void ValorDescontoExit();
    virtual void CarregaCompensacao();
    void NovaBaixa();
    // Runs the posting under the wait message; false, after its message, when
    // it failed or did not happen.
    bool Posta(const std::function<bool()>& efetua);
    // The offset rows selected: key and amount, in the rows' order.
    QList<QPair<qint64, TKxDecimal>> CompensacoesSelecionadas() const;
    TKxDecimal Valor(const QString& campo) const;
    void SetaValor(const QString& campo, const TKxDecimal& valor);
    TKxDecimal Valor(const char* campo) const { return Valor(QString::fromLatin1(campo)); }
    void SetaValor(const char* campo, const TKxDecimal& valor) { SetaValor(QString::fromLatin1(campo), valor); }

    void FormShow() override;

    TDescricao m_descricao;
    QLineEdit* m_edtSaldo = nullptr;
    TLabelDBEdit* m_valor = nullptr;  // the amount paid or received
    TLabelDBEdit* m_data = nullptr;   // its date, where the screen opens
    TLabelDBEdit* m_juros = nullptr;
    TLabelDBEdit* m_multa = nullptr;
    TKxDataSource* m_dsBaixa;
    TKxDataSource* m_dsTitulo;
    TKxDataSource* m_dsFormaPagto;
    qint64 m_chave = 0;
    QStringList m_selecionados;
    bool m_baixou = false;
    int m_contaBaixa = 0;
    bool m_aberto = false;
    bool m_marcando = false;

private:
    void MarcaTodos(bool selecionar);
    void TrataLinha(bool selecionar);
    void AtualizaTotaisCompensacao();
    // The payment form follows the compensation rows selected.
    void AtualizaFormaCompensacao();
};
