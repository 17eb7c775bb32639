#pragma once

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QToolBar;
class QWidget;
class TfrmNotaSaida;
class TNotaSaida;

// What the note on screen is, as the operation actions' rules read it.
struct TEstadoNotaSaida {
    bool Ativa = false;       // a note is loaded
    bool Editando = false;    // its header is being edited or inserted
    int Status = 0;
    bool SerieNFe = false;    // the series' document model is 55
    bool Recibo = false;      // the NF-e has a receipt number
    bool Protocolo = false;   // the NF-e has an authorisation protocol
    bool Autorizada = false;  // the NF-e's return text tells it was authorised
    bool Contingencia = false;  // printed in contingency ("5")
    QString RetornoNFe;         // the NF-e's return text ("Não enviada: ..." when sending failed)
    bool ProtocoloCancelamento = false;
    bool EntregaFutura = false;  // of the note's operation
    int Modo = 0;               // 1 consultation, 2 a note handed over to be issued
    bool NotaGerada = false;    // handed over by another screen
    bool LinkPedido = false;    // its items bill order items
};

struct TRegraAcao {
    bool Habilitada = false;
    bool Visivel = true;
};

// The operation actions of the outgoing-note screen ("&Operações"): which of
// them the note's status and series offer, and what each runs. Every business
// step goes through the note facade or a handle; the NF-e steps (sending,
// DANFE print, NF-e information, correction letter, MDF-e, service
// e-invoices) through the NF-e screens' entry points.
class TNotaSaidaAcoes final : public QObject {
    Q_OBJECT
public:
    TNotaSaidaAcoes(TfrmNotaSaida* form, QToolBar* barra);
    ~TNotaSaidaAcoes() override;

    QAction* actNotaSaidaImprimir = nullptr;
    QAction* actPreviewNota = nullptr;
    QAction* actNotaSaidaReimpressao = nullptr;
    QAction* actNotaSaidaConsultaFin = nullptr;
    QAction* actNotaSaidaCancelamento = nullptr;
    QAction* actNotaSaidaConsultaPed = nullptr;
    QAction* actComissoesNota = nullptr;
    QAction* actAjusteImposto = nullptr;
    QAction* actRPS = nullptr;
    QAction* actNotaEletronica = nullptr;
    QAction* actImpResumoPreFat = nullptr;
    QAction* actEnviaNfeSped = nullptr;
    QAction* actRetornoNfeSped = nullptr;
    QAction* actImprimeDanfe = nullptr;
    QAction* actCancelaNfeSped = nullptr;
    QAction* actInfoNFe = nullptr;
    QAction* actCancelarNFSe = nullptr;
    QAction* actCCe = nullptr;
    QAction* actNaturezaExtraNotaSaida = nullptr;
    QAction* actMDFe = nullptr;
    // Ctrl+Alt+E: the note's validation off, for a system administrator who
    // also knows the consultant's key.
    QAction* actHackNota = nullptr;

    // Each action's rule by its name. `anterior` keeps what the NF-e refresh
    // leaves alone while the note is not shown in browse state.
    static QHash<QString, TRegraAcao> Regras(const TEstadoNotaSaida& estado,
                                             const QHash<QString, TRegraAcao>& anterior = {});
    void Aplica(const TEstadoNotaSaida& estado);
    void DesabilitaTodas();
    QList<QAction*> Operacoes() const;

    // --- what each action runs
    void Imprimir();
    void Cancelar();
    void Reimprimir();
    void Preview();
    void RPS();
    // The billing summary of the contracts the note billed.
    void ResumoPreFaturamento();
    void EnviaNFe();
    void RetornoNFe();
    void CancelaNFe();
    void AjusteImpostos();
    void ConsultaFinanceiro();
    void ConsultaPedidos();
    // The sellers' shares of the note, in the dialog the company uses.
    void Comissao();
    void NaturezasExtras();
    void HackNota();
    // "Ajustar Nota Fiscal" of the administrator's panel.
    void AjustaNota(const QString& numero, const QDate& emissao);
    // "Copiar Nota": true when the copy was made.
    bool CopiaNota(qint64 chave);
    // "Importar ARQ TEXTO".
    void ImportaTexto();

    // The note steps of the facade, replaceable by tests.
    struct TFacade {
        std::function<bool(TNotaSaida*)> Imprimir;
        std::function<void(TNotaSaida*)> Reimprimir;
        std::function<void(TNotaSaida*)> ReimprimeArquivo;  // to "Nota.txt", for the preview
        std::function<void(TNotaSaida*)> CancelaNota;
        std::function<void(TNotaSaida*)> CancelaNFe;
    };
    static TFacade Facade;


private:
    QAction* Nova(const char* nome, const QString& legenda, void (TNotaSaidaAcoes::*metodo)());
    TNotaSaida* Nota() const;
    void Executa(void (TNotaSaidaAcoes::*metodo)());
    void DepoisNFe(bool recarrega);

    TfrmNotaSaida* m_form;
    QToolBar* m_barra;
    QHash<QString, TRegraAcao> m_regras;
};
