#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxMemo;
class TLookUpForm;
class TNfeSpedHandle;
struct TDanfeNota;
struct TDanfeOpcoes;

// "Envio em Lote de XML da NF-e": the authorised NF-e of a period e-mailed
// to their clients (and carriers) with DANFE, cancellation event and bank
// slips, saved into a folder with their letters and events, or filed in the
// XML repository.
class TFrmEnviaXmlNfeSefaz final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEnviaXmlNfeSefaz(QWidget* parent = nullptr);
    ~TFrmEnviaXmlNfeSefaz() override;

    // Handlers, also for tests.
    void TabSheet1Show();
    void MarcaTodas(bool marcar);
    void Executa();
    void EnviaEmails();
    void SalvaArquivos();
    void ArquivaRepositorio();
    TKxClientDataSet* Lista() const;

    QDateEdit* DataIni;
    QDateEdit* DataFim;
    QLineEdit* edDestinatario;
    TLookUpForm* lkDestinatario;
    QWidget* TabSheet1;
    TKxDbGrid* gridNf;
    QPushButton* BtnTodas;
    QPushButton* BtnNenhuma;
    QRadioButton* rbEmail;
    QRadioButton* rbArquivo;
    QRadioButton* rbRepositorio;
    QCheckBox* ckTransportadora;
    QWidget* TabSheet2;
    TKxMemo* Memo1;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void Escreve(const QString& linha);
    QList<TDanfeNota> Marcadas();
    void EnviaEmailNota(const TDanfeNota& nota);
    void Envia(class TKxSendMail& mail);

    bool m_configurada = false;
    bool m_executando = false;
    bool m_inverteAutenticacao = false;
    std::unique_ptr<TDanfeOpcoes> m_opcoes;
    std::unique_ptr<TNfeSpedHandle> m_construtor;
    TKxDataSource* m_dsLista;
};
