#pragma once

#include "grfrmpadraowizard.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QTimer;
class TDanfe;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxMemo;
class TNfeSpedHandle;
class TSemaforoNfe;

// "Envio de NF-e - SEFAZ": the notes of the NF-e series billed when still
// open, built, signed, committed and sent, one after another, with a running
// log. One workstation of the database sends at a time: the screen holds the
// sending lock while open and keeps its heartbeat alive.
class TFrmEnviaNfeSped final : public TGRFrmPadraoWizard {
    Q_OBJECT
    Q_PROPERTY(qint64 PkNota READ PkNota WRITE SetPkNota)
public:
    Q_INVOKABLE explicit TFrmEnviaNfeSped(QWidget* parent = nullptr);
    ~TFrmEnviaNfeSped() override;

    // The note handed in (0: the notes of the filter); after a run, the last note sent.
    qint64 PkNota() const { return m_pkNota; }
    void SetPkNota(qint64 pkNota) { m_pkNota = pkNota; }
    bool SemaforoRecusado() const { return m_recusado; }
    bool SemaforoDetido() const;
    // The sending of the note handed in, modal; nothing shows when another
    // workstation holds the sending lock (its holder is told). What the
    // screens above the NF-e call by the class name.
    Q_INVOKABLE void ExecutaEnvio();

    // The sending lock: taken when the screen is created, released when it closes.
    bool TomaSemaforo();
    void LiberaSemaforo();
    // Renews the lock's heartbeat; false when it is no longer ours.
    bool BatimentoSemaforo();
    // The DANFE of the screen's note built as it would be sent; nothing is stored.
    void VisualizaDanfe();

    // Handlers, also for tests.
    void TabSheet1Show();    // the list of notes
    void EnviaNotas();       // the run over the ticked rows
    void MarcaTodas(bool marcar);  // "Todas" / "Nenhuma"
    void VerificarServico(); // "Verificar Serviço"
    void FiltrarEmissao();   // "Filtrar Emissão"
    TKxClientDataSet* Lista() const;
    // "Salvar" (true) writes the grid's columns to the user's layout file;
    // false loads them from it when it exists.
    void ConfiguraColunas(bool salvar);
    // FrmEnvioNFe_<user>.cfg in the user's settings folder.
    static QString ArquivoColunas();

    // The unsigned XML of a note; empty uses the screen's builder. Tests put theirs.
    static std::function<QByteArray(qint64 pkNota)> Monta;
    // Where the DANFE preview goes; the default shows the print preview.
    static std::function<void(QWidget* parent, const TDanfe& danfe)> MostraDanfe;
    // What "Deseja processar o Retorno da NF-e ?" opens; the default is ExecutaRetornoNFe.
    static std::function<void(qint64 pkNota)> AbreRetorno;

    QLabel* LblAmbiente;
    QDateEdit* DtIni;
    QDateEdit* DtFin;
    TKxLocateCode* kxlFiltro2;
    TKxLocateCode* FK_CLIFOR;
    QWidget* TabSheet1;
    TKxDbGrid* gridNf;
    QPushButton* SpeedButton1;  // "Todas"
    QPushButton* SpeedButton2;  // "Nenhuma"
    QPushButton* SpeedButton3;  // "Verificar Serviço"
    QPushButton* btnFiltrarEmissao;
    QWidget* TabSheet2;
    TKxMemo* Memo1;
    QTimer* TimerSemaforo;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void done(int result) override;

private:
    void Escreve(const QString& linha);

    qint64 m_pkNota = 0;
    bool m_recusado = false;
    bool m_configurada = false;
    bool m_enviando = false;
    QString m_tipoDanfe;
    QString m_pathLogo;
    std::unique_ptr<TSemaforoNfe> m_semaforo;
    std::unique_ptr<TNfeSpedHandle> m_construtor;
    std::unique_ptr<TKxClientDataSet> m_filtro;
    TKxDataSource* m_dsFiltro;
    TKxDataSource* m_dsLista;
    QPointer<QAction> m_acaoEnvio;
};
