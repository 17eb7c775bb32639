#pragma once

#include "grfrmpadraowizard.h"
#include "kxvalues.h"

#include <QDate>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QVBoxLayout;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The renegotiation wizard a receivable and a payable title share: what is
// owed corrected by interest, fine and a financial expense, the instalments
// it is split into ("Parcelas"), the write-off's note and the process page.
// The subclass picks the titles, lays out the renegotiation page and writes
// the renegotiation.
class TFrmRenegociacaoTitulo : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmRenegociacaoTitulo(QWidget* parent = nullptr);
    ~TFrmRenegociacaoTitulo() override;

    QWidget* tsRenegociacao;
    QWidget* tsParcelas;
    QWidget* tsObsBaixa;
    QWidget* tsProcesso;
    QLineEdit* edtPercJuros;
    QComboBox* cbTipoJuros;
    QRadioButton* rbDataCorrente;
    QRadioButton* rbProximoVencimento;
    QLineEdit* edtPercMulta;
    QLineEdit* edtValorMulta;
    QLineEdit* edtTotalDevido;
    QLineEdit* edtTotalCorrigido;
    QLineEdit* edtTotalRenegociado;
    QLineEdit* edtQuantidade;
    QLineEdit* edtMesInicial;
    QLineEdit* edtDiaVencimento;
    QLineEdit* edtDespesaFinanceira;
    TKxDbGrid* dbgParcelas;
    QPlainTextEdit* mmoObsBaixa;
    QLabel* lblProcesso;
    // Titulo, DtVencto, Valor: one row per new instalment, in order.
    TKxDataSet* cdsParcelas;

    virtual void PercMultaExit() = 0;
    virtual void ValorMultaExit() = 0;
    virtual void rgAplicarJurosAteClick() = 0;
    // Entering "Parcelas": the instalments made again.
    virtual void tsParcelasShow() = 0;
    // Entering "Processo": the renegotiation written.
    virtual void tsProcessoShow() = 0;

    // Amounts as the wizard reads and shows them.
    static TKxDecimal LeValor(const QString& texto);
    static QString Formata(const TKxDecimal& valor);

protected:
    // Once the wizard is shown (m_ativo), each page shown runs its step.
    void PaginaExibida(QWidget* sheet) override;
    virtual void OutraPaginaExibida(QWidget* /*sheet*/) {}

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
    static int Inteiro(QLineEdit* edit, bool* ok = nullptr);
    // A captioned edit in rows l and l + 1 of the grid.
    static QLineEdit* Campo(QWidget* pai, QGridLayout* grid, const QString& caption, int l, int c);

    // The instalments page with its grid, not yet placed: the subclass adds
    // dbgParcelas (and what goes with it) to the layout given back.
    QVBoxLayout* CriaParcelas();
    // The write-off note and the process pages.
    void CriaObservacaoEProcesso();
    // The fine and "Aplicar Juros até" controls to their handlers.
    void ConectaEncargos();

    // The quantity, first month and day of the instalments; false after the
    // message. The first due date must fall after the reference one.
    bool ConfereParametrosParcelas(const QDate& referencia);
    // "Próximo Vencimento" needs the first month and the day; false (back to
    // "Data Corrente") after the message when they are missing.
    bool ConfereAplicarJuros();
    // The question before the process page; false keeps the user on the note.
    bool ConfirmaProcesso();
    // The instalments (Titulo, DtVencto, Valor) into the grid.
    template <class L>
    void MostraParcelas(const L& parcelas)
    {
        LimpaParcelas();
        for (const auto& p : parcelas)
            AcrescentaParcela(p.Titulo, p.DtVencto, p.Valor);
        ExibeParcelas();
    }

    TKxDataSource* m_dsParcelas = nullptr;
    bool m_ativo = false;

private:
    void LimpaParcelas();
    void AcrescentaParcela(const QString& titulo, const QDate& vencimento, const TKxDecimal& valor);
    void ExibeParcelas();
};
