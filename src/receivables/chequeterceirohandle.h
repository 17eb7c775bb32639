#pragma once

#include "entidadecustom.h"
#include "titulo.h"
#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class TfinCRec;

// A cheque as the user types it when a client pays with it.
struct TChequeRecebido {
    QString Numero;
    QString Banco;
    QString Cedente;
    TKxDecimal Valor;
    QDate DataRecebimento;
    QDate DataEmissao;  // the day it may be cashed ("Data Vencimento")
    QString Referencia;
};

// One settlement the distribution of cheques over titles asks for: which
// title, paid by which cheque, with what value, discount and other additions.
struct TParcelaCheque {
    int Titulo = 0;
    int Cheque = 0;
    TKxDecimal Valor;
    TKxDecimal Desconto;
    TKxDecimal OutrosAcres;
};

// The life of the received cheques: received against receivable titles or
// registered for a client, deposited or discounted, and moved to a later
// state (cleared, returned, handed back). Each run that writes is one
// transaction, except the deposit, which writes each cheque in one of its own.
class TChequeTerceiroHandle final {
public:
    TChequeTerceiroHandle() = delete;

    // Spreads the cheques over the titles' open balances in list order. When
    // the cheques exceed the titles, the last title takes the excess as other
    // additions; when they fall short and `liquidar` is on, the last cheque
    // closes its title with a discount. A title used up while cheques remain
    // gets no settlement of 0,00 unless it is the excess title, where such a
    // settlement carries the cheque left as other additions.
    static QList<TParcelaCheque> Distribui(const QList<TKxDecimal>& saldos, const QList<TKxDecimal>& cheques,
                                           bool liquidar);
    // What one share of a cheque settles on the title of the row given: paid
    // on `data` by cheque, the cheque's issue date and number, the share's
    // value, discount and excess, on the title's own account.
    static void PreencheLancamento(titulo::TLancamento& lancamento, const TParcelaCheque& parcela,
                                   TKxDataSet* titulo, const QDate& data, const QDate& emissao,
                                   const QString& numero);
    // Runs one settlement of the title of the row given; its refusal, or a
    // settlement not made, stops the whole run naming the title.
    static void Liquida(TKxDataSet* titulo, const std::function<bool()>& baixa);

    // The commercial preference that turns the cheques into a simple register
    // per client.
    static bool SimplesCadastro();

    // Refuses a cheque the entry list cannot take: a missing field, or the
    // same number, bank and issuer as one already in `anteriores`.
    static void ValidaCheque(const TChequeRecebido& cheque, const QList<TChequeRecebido>& anteriores = {});

    // The simple registration: the cheques stored for the client, in state 1.
    // Answers their keys.
    static QList<qint64> Registra(qint64 cliFor, const QList<TChequeRecebido>& cheques);
    // Settles the client's titles (in the order given) with the cheques and
    // stores each cheque once, linked to every settlement it paid. A client
    // with an advance balance is refused. Answers the cheques' keys.
    static QList<qint64> RecebeTitulos(qint64 cliFor, const QList<qint64>& titulos,
                                       const QList<TChequeRecebido>& cheques, bool liquidar);

    // The states a cheque of state `atual` may move to by hand, in the order
    // of the status list (key, description); "Depositado" is never offered.
    static QList<int> EstadosOferecidos(int atual, const QList<QPair<int, QString>>& status);
    static QList<QPair<int, QString>> Status();

    // Moves the cheques, all of one state, to a state offered for it, with the
    // date of the event. A return reverses the deposit's credit and, in simple
    // registration mode, raises the receivable "CHQ" + number. One transaction.
    static void ModificaStatus(const QList<qint64>& cheques, int novoStatus, const QDate& data);

    // Deposits (one credit movement per cheque, with its apportionment and, in
    // simple registration mode, the client's advance) or discounts the cheques
    // in state 1 or 5 into the account. Each cheque is written in one
    // transaction; a failure stops the run there with the cheques before it
    // done. Answers how many cheques changed.
    static int Deposita(const QList<qint64>& cheques, qint64 conta, qint64 apropriacao, bool desconto);

    // The receivable raised for a returned cheque, validated and unsaved;
    // invoicing installs it at start.
    struct TTituloDevolucao {
        QString NumDocto;
        int Empresa = 0;
        qint64 CliFor = 0;
        TKxDecimal Valor;
        QDate Emissao;
        QDate Vencimento;
        QString Descricao;
        int TipoDoc = 0;
        int OrigemDoc = 0;
        qint64 OrigemDocId = 0;
        QString DoctoInterno;
    };
    using TGeraTitulo = std::function<TEntidadeCustom::Ptr<TfinCRec>(const TTituloDevolucao& titulo)>;
    static void InstalaGeraTitulo(TGeraTitulo servico);

    // The appropriation of the receivable a returned cheque raises.
    static constexpr int ApropDevolucao = 89;
    static constexpr int OrigemCheque = 110;
    static constexpr int TipoDocCheque = 180;
};
