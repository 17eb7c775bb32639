#pragma once

#include "grfrmpadraowizard.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxMemo;
class TKxSendMail;
class TNfeSpedHandle;

// "Retorno das NF-e's": fetches from the authority the result of the batches
// sent, stores it in each note's NF-e record and, for the notes authorised in
// the run, offers to e-mail the DANFE (PDF) and the authorised XML to the
// clients.
class TFrmRetornoNfeSped final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRetornoNfeSped(QWidget* parent = nullptr);
    ~TFrmRetornoNfeSped() override;

    qint64 PkNota() const { return m_pkNota; }
    void SetPkNota(qint64 pkNota) { m_pkNota = pkNota; }
    // The notes authorised in this run, to be e-mailed.
    const QList<qint64>& NotasEmail() const { return m_notasEmail; }

    // Handlers, also for tests.
    void TabSheet1Show();
    void VerificaRetorno();
    void EnviaEmails();
    void MarcaTodas(bool marcar);
    void FiltrarEmissao();
    TKxClientDataSet* Lista() const;

    // Hands the composed mail over; the default sends it. Tests put their capture.
    static std::function<void(TKxSendMail& mail)> EnviaEmail;

    QLabel* LblAmbiente;
    QWidget* TabSheet1;
    TKxDbGrid* gridNf;
    QPushButton* SpeedButton1;  // "Todas"
    QPushButton* SpeedButton2;  // "Nenhuma"
    QPushButton* btnFiltrarEmissao;
    QWidget* TabSheet2;
    TKxMemo* Memo1;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void Escreve(const QString& linha);

    qint64 m_pkNota = 0;
    bool m_configurada = false;
    bool m_verificando = false;
    QString m_tipoDanfe;
    QString m_pathLogo;
    QString m_msgEmail;
    QList<qint64> m_notasEmail;
    std::unique_ptr<TNfeSpedHandle> m_construtor;
    TKxDataSource* m_dsLista;
};
