#pragma once

#include "envioboletoemail.h"
#include "grfrmpadraowizard.h"

#include <functional>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TEnviarBoletoHandle;
class TEnvironmentPesist;
class TFrmEnviarBoletoDados;
class TKxDataSource;
class TKxDbGrid;
class TKxSendMail;

// Slip e-mails through the program's mail client, from the logged user's account.
class TEnvioBoletoKxSendMail final : public TEnvioBoletoEmail {
public:
    void Envia(const TMensagemBoleto& mensagem) override;
    // The last step, sending the message built; tests reach a loopback server through it.
    static std::function<void(TKxSendMail& mail)> EnviaEmail;
};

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
    QRadioButton* chkFiltrarNumero;
    QDateEdit* dtVencimentoInicial;
    QDateEdit* dtVencimentoFinal;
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
    QCheckBox* CkbImpressaoDireta;
    QRadioButton* rgConvencional;
    QRadioButton* rgModeloNovo;
    QPushButton* btnDadosAdicionais;
    // Correspondent mode: the assignor's text and CIP that replace the company's.
    QLineEdit* EdtCedente;
    QLineEdit* edtCIP;
    // "Filtrar por Tipo de contrato": shown once the contract types have their screen.
    QComboBox* pk_contratoTipo;
    // "Dados Adicionais": place of payment, instructions, messages and the
    // processing date of the slips, kept per user.
    TFrmEnviarBoletoDados* Dados() const { return m_dados; }
    // After a run: the slips printed on the default printer or previewed, as
    // the user answers.
    void MostraBoletos();
    // Closing after a direct-print run removes its slip files unless the
    // general configuration keeps them.
    void done(int resultado) override;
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
    // The user's last choices, kept per user and restored when the form opens.
    void GravaEscolhas();
    void LeEscolhas();

    std::unique_ptr<TEnviarBoletoHandle> m_handle;
    TKxDataSource* m_dsTitulo;
    TFrmEnviarBoletoDados* m_dados;
    TEnvironmentPesist* m_ambiente = nullptr;
};
