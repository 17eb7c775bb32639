#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TEnviarBoletoHandle;
class TKxDataSource;
class TKxDbGrid;

// "Gerar / Enviar Boletos": receivable titles of a period chosen, numbered,
// drawn and mailed as bank slips, with the run's log.
class TfrmEnviarBoleto final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmEnviarBoleto(QWidget* parent = nullptr);
    ~TfrmEnviarBoleto() override;

    TEnviarBoletoHandle* Handle() const { return m_handle.get(); }

    // Handlers, also for tests.
    bool CarregaTitulos();
    void GeraBoletos();
    void CarregaPerfis();
    int Regra() const;
    // The CNAB remittance's hand-over: ("REMESSACNAB", e-mail flag, late
    // rate, "V"/"E", first date, last date, title keys, (key, number) pairs).
    // Sets the run as the remittance left it and shows the log page at once.
    void RecebeRemessa(const QVariantList& params);
    // Opened from one title: its account and number, and the bank-number
    // rule when it already has one.
    void PreparaTitulo(qint64 contaCorrente, const QString& numDocto, bool temNumeroBancario);

    QRadioButton* chkFiltrarVencimento;
    QRadioButton* chkFiltrarEmissao;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QComboBox* FK_CONTACORRENTE;
    QLineEdit* lbNumDocto;
    QLineEdit* percentualMoraDia;
    QCheckBox* enviarBoletoPorEmail;
    QCheckBox* CkbCopia;
    QCheckBox* chkReprocessar;
    QRadioButton* rgNumeroTitulo;
    QRadioButton* rgNumeroBancario;
    QRadioButton* rgSequencial;
    QComboBox* PerfilCnab;
    QLineEdit* edtLocalPagamento;
    QPlainTextEdit* mInstrucoes;
    QPlainTextEdit* mMensagens;
    QWidget* TabSheet1;
    TKxDbGrid* dbgTitulo;
    QWidget* tsLogEnvio;
    QPlainTextEdit* mLogEnvio;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void AtualizaCampos();

    std::unique_ptr<TEnviarBoletoHandle> m_handle;
    TKxDataSource* m_dsTitulo;
};
