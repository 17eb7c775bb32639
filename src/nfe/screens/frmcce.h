#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <functional>

class QLabel;
class QPushButton;
class TCCe;
class TCCeImpressao;
class TKxDBEdit;
class TKxDBMemo;

// "Carta de Correção Eletronica": the correction letters of one note, each
// saved, then sent to the authority as an event, and exported, printed or
// e-mailed once registered.
class TFrmCCe final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCCe(QWidget* parent = nullptr);
    ~TFrmCCe() override;

    // Modal screen for the note's letters.
    static void Executa(qint64 pkNota);
    void SetNota(qint64 pkNota);
    TCCe* Carta() const { return m_carta; }

    // Handlers, also for tests.
    void btnEnviarCCeClick();
    void btnEnviarXMLCCeClick();
    void btnExportarClick();
    void btnImprimirClick();

    // The printed letter's preview; tests put a capture.
    static std::function<void(QWidget* parent, const TCCeImpressao& carta)> MostraCarta;

    QLabel* lblCondicoes;
    QWidget* pnlTexto;
    TKxDBEdit* edSeq;
    TKxDBEdit* edDataHora;
    QLabel* lblMensagem;
    TKxDBMemo* MMsg;
    QWidget* gbBotoes;
    QPushButton* btnEnviarCCe;
    QPushButton* btnEnviarXMLCCe;
    QPushButton* btnExportar;
    QPushButton* btnImprimir;
    TKxDBEdit* edIdEvento;
    TKxDBEdit* edSituacao;

protected:
    void FormCreate() override;
    void FormShow() override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

private:
    void AtualizaPaineis();
    void MMsgChange();
    qint64 CartaAtual() const;

    TCCe* m_carta;
    qint64 m_pkNota = 0;
};
