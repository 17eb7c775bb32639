#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

#include <functional>
#include <memory>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class TDanfe;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxMemo;
class TNfeSpedHandle;
struct TDanfeNota;
struct TDanfeOpcoes;

// "Impressão de DANFE's": the authorised NF-e of the session company in a
// period, shown, printed, saved as PDF or e-mailed with their XML, one by
// one or as a batch.
class TFrmImprimeDanfe final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmImprimeDanfe(QWidget* parent = nullptr);
    ~TFrmImprimeDanfe() override;

    // The one note to show (ImprimeDanfeNota); 0 = the period's notes.
    void SetNota(qint64 pkNota, const QDate& emissao);

    // Handlers, also for tests.
    void TabSheet1Show();
    void BtnViewClick();
    void BtnMailClick();
    void BtnPrintClick();
    void SalvarPdfClick();
    void MarcaTodas(bool marcar);
    void ProcessaLote();
    TKxClientDataSet* Lista() const;

    // The print dialog: false when cancelled; it leaves printer and copies in the printer.
    static std::function<bool(QWidget* parent, QPrinter& impressora)> EscolheImpressora;
    // The batch's input box for a client without e-mail; empty = none.
    static std::function<QString(QWidget* parent)> PedeEmail;

    QDateEdit* DataIni;
    QDateEdit* DataFim;
    QWidget* TabSheet1;
    TKxDbGrid* gridNf;
    QLabel* lblContingencia;
    QPushButton* BtnView;
    QPushButton* BtnMail;
    QPushButton* BtnPrint;
    QPushButton* SpeedButton3;  // "Salvar PDF"
    QPushButton* BtnTodas;
    QPushButton* SpeedButton2;  // "Nenhuma"
    QRadioButton* rbEmail;
    QRadioButton* rbImprimir;
    QWidget* TabSheet2;
    TKxMemo* Memo1;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    TDanfeNota NotaAtual() const;
    void Prepara(TDanfe& danfe, const TDanfeNota& nota) const;
    // With the extra report when asked (the batch always asks).
    void EnviaEmail(const TDanfeNota& nota, const QString& para, bool adicional = true);
    void Imprime(QPrinter& impressora, const TDanfeNota& nota);
    void Escreve(const QString& linha);

    qint64 m_pkNota = 0;
    QDate m_emissao;
    bool m_configurada = false;
    bool m_processando = false;
    std::unique_ptr<TDanfeOpcoes> m_opcoes;
    std::unique_ptr<TNfeSpedHandle> m_construtor;
    TKxDataSource* m_dsLista;
};
