#pragma once

#include "grfrmpadrao.h"

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TCertificadoA1;
class TKxDataSource;
class TKxDbGrid;
class TManifestoHandle;
class TNfeWebService;

// "Manifesto NF-e": the NF-e addressed to the company, listed from the
// national distribution, answered with the recipient's manifest events,
// their XML downloaded and their DANFE shown; rows never manifested may go.
class TFrmManifesto final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmManifesto(QWidget* parent = nullptr);
    ~TFrmManifesto() override;

    // Handlers, also for tests.
    void btnReloadClick();
    void BuscarClick();
    void btnCienciaClick();
    void btnManisfestoClick();
    void btnDesconhecimentoClick();
    void btnNaoRealizadaClick();
    void btnDonwloadClick();
    void btnDanfeClick();
    void btnDelClick();
    TManifestoHandle* Handle() const { return m_handle.get(); }

    // The justification of "Oper. Não realizada"; the default asks in an input box.
    static std::function<QString(QWidget* parent)> PedeJustificativa;
    // The service the screen talks to; the default opens the session's
    // certificate and settings (tests give the loopback one).
    static std::function<std::unique_ptr<TNfeWebService>(std::unique_ptr<TCertificadoA1>& certificado)> CriaServico;

    QDateEdit* edtDe;
    QDateEdit* edtAte;
    QComboBox* cbSituacao;
    QLineEdit* edtNumero;
    QPushButton* btnReload;
    QPushButton* Buscar;
    TKxDbGrid* DBGrid;
    QLabel* lblChave;
    QLabel* lblDetalhe;
    QPushButton* btnCiencia;
    QPushButton* btnManisfesto;
    QPushButton* btnDesconhecimento;
    QPushButton* btnNaoRealizada;
    QPushButton* btnDonwload;
    QPushButton* btnDanfe;
    QPushButton* btnDel;

protected:
    void FormCreate() override;

private:
    // The keys of the ticked rows (the current one when none is ticked).
    QList<qint64> Selecionados() const;
    void Manifesta(int evento, const QString& pergunta, bool concluido);
    void AtualizaDetalhe();
    TNfeWebService& Servico();

    std::unique_ptr<TManifestoHandle> m_handle;
    std::unique_ptr<TCertificadoA1> m_certificado;
    std::unique_ptr<TNfeWebService> m_servico;
    TKxDataSource* m_dsLista;
};
