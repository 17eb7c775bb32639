// Undoing payable write-offs: a write-off cancelled with its bank movement,
// cheque, supplier advance and received cheques; the reversal of pending
// titles; and the write-off of a returned note's titles, and its undoing when
// the return note is cancelled.
#include "baixacpaghandle.h"
#include "fincpag.h"

#include "fincpagdocbaixa.h"

#include "config.h"
#include "fincampos.h"
#include "finconexaopadrao.h"
#include "finocorrencia.h"
#include "finmovctacorr.h"
#include "finretry.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxrounding.h"
#include "notasaida.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QTime>

namespace cpagcancelabaixa {

using fincampos::U;
using fincampos::UsuarioLogado;
using fincampos::Inteiro;
using fincampos::NaoNegativo;

TKxDecimal Decimal(const QVariant& valor)
{
    return fincampos::Decimal(valor, TKxDecimal(0, 4));
}

// The value as it was read from the database.
QVariant Lido(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    if (!f)
        return QVariant();
    return f->OldValue().isNull() ? f->Value() : f->OldValue();
}

bool Carregado(TEntidadeCustom* entidade)
{
    if (!entidade)
        return false;
    TKxDataSet* ds = entidade->GetValidQry();
    return ds && ds->Active() && !ds->IsEmpty();
}

void Ocorrencia(TKxConnection* c, qint64 titulo, int situacao, const QString& texto)
{
    finocorrencia::Grava(c, finocorrencia::TTitulo::Pagar, titulo, situacao, texto, QStringLiteral("HH:mm:ss"), false);
}

// The stored write-off, locked. Another workstation that cancelled it first
// leaves it in 3; one that holds it uncommitted makes this wait and, once it
// commits, shows as a conflict, read again here to tell which.
kxsql::TRow BaixaTravada(TKxConnection* c, qint64 baixa)
{
    static const QString colunas = QStringLiteral(
        "SELECT FK_SITUACAO, FK_TIPODOC, FK_CONTACORRENTE, DTPAGAMENTO, VALORDOCTOPAG, VALORJUROSPAG, "
        "VALORMULTAPAG, VALOROUTROSACRES, VALORDESCONTO, VALORABATIMENTO, VALOROUTRASDEDUC, VALORADIANTAMENTO "
        "FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = :B");
    QVector<kxsql::TRow> linhas;
    try {
        linhas = kxsql::Select(c, colunas + QStringLiteral(" WITH LOCK"), {{QStringLiteral("B"), baixa}});
    } catch (const EKxDatabaseError& e) {
        if (!e.IsUpdateConflict())
            throw;
        const auto agora = kxsql::Select(c, colunas, {{QStringLiteral("B"), baixa}});
        if (!agora.isEmpty() && agora[0][0].toInt() == SitCPagCancelado)
            throw EKxError(U("-Baixa já cancelada!"));
        throw EFinCPagAlterado(QString::fromUtf8(TfinCPagDocBaixa::MsgTituloAlterado));
    }
    if (linhas.isEmpty())
        throw EfinCPagNaoEncontrado(U("-Baixa não encontrada!"));
    if (linhas[0][0].toInt() == SitCPagCancelado)
        throw EKxError(U("-Baixa já cancelada!"));
    return linhas[0];
}

// The stored title, locked, must be the one loaded.
kxsql::TRow TituloTravado(TKxConnection* c, qint64 titulo, TKxDataSet* carregado)
{
    QVector<kxsql::TRow> linhas;
    try {
        linhas = kxsql::Select(c,
                               QStringLiteral("SELECT FK_SITUACAO, VALORPAGO, VALORBRUTOPAGO, FK_CLIFOR, FK_TIPODOC "
                                              "FROM FINCPAG WHERE PK_CPAG = :T WITH LOCK"),
                               {{QStringLiteral("T"), titulo}});
    } catch (const EKxDatabaseError& e) {
        if (e.IsUpdateConflict())
            throw EFinCPagAlterado(QString::fromUtf8(TfinCPagDocBaixa::MsgTituloAlterado));
        throw;
    }
    if (linhas.isEmpty() || linhas[0][0].toInt() != Lido(carregado, "FK_SITUACAO").toInt() ||
        Decimal(linhas[0][1]) != Decimal(Lido(carregado, "VALORPAGO")) ||
        Decimal(linhas[0][2]) != Decimal(Lido(carregado, "VALORBRUTOPAGO")))
        throw EFinCPagAlterado(QString::fromUtf8(TfinCPagDocBaixa::MsgTituloAlterado));
    return linhas[0];
}

// Cancels write-off `baixa` of its title; both entities are loaded on their
// rows, and are loaded again afterwards by the caller.
void Cancela(TfinCPagDocBaixa* entidade, TEntidadeCustom* titulo)
{
    TKxConnection* c = entidade->Connection();
    TKxDataSet* dsBaixa = entidade->GetValidQry();
    const qint64 baixa = Inteiro(dsBaixa, "PK_CPAGDOCBAIXA");
    if (Lido(dsBaixa, "FK_SITUACAO").toInt() == SitCPagCancelado)
        throw EKxError(U("-Baixa já cancelada!"));
    const kxsql::TRow b = BaixaTravada(c, baixa);
    const qint64 chaveTitulo = Inteiro(titulo->GetValidQry(), "PK_CPAG");
    const kxsql::TRow t = TituloTravado(c, chaveTitulo, titulo->GetValidQry());

    entidade->VerificaUsuario(UsuarioLogado());
    // The write-off's own kind says whether it was ever counted: one waiting
    // for its cheque or borderô (20, 22) was not, whatever the title shows.
    const int tipo = b[0].toInt();
    const int tipoDoc = b[1].toInt();
    const qint64 conta = kxsql::Key(b[2]);
    const QDate pagamento = b[3].toDate();
    // Rounded as the posting rounded them before it added them.
    const TKxDecimal bruto = RoundValue(Decimal(b[4]));
    const TKxDecimal adiantamento = Decimal(b[11]);
    const TKxDecimal liquido = RoundValue(Decimal(b[4]) + Decimal(b[5]) + Decimal(b[6]) + Decimal(b[7]) -
                                          Decimal(b[8]) - Decimal(b[9]) - Decimal(b[10]) - adiantamento);

    const qint64 cheque = entidade->ChequeDaBaixa(baixa);
    {
        TfinConexaoPadrao padrao(c);
        auto movimento = TEntidadeCustom::Create<TfinMovCtaCorr>();
        if (cheque != 0)
            movimento->EstornaMovimentosOrigem(OrigemCPagCheque, cheque, conta);
        else
            movimento->EstornaMovimentosOrigem(OrigemCPagBaixa, baixa, conta);
    }
    if (cheque != 0)
        entidade->CancelaCheque();

    // The advance movement the posting wrote, reversed: a write-off that
    // cancelled a return had written it the other way round.
    const qint64 fornecedor = kxsql::Key(t[3]);
    const QString debito = tipoDoc == 141 ? QStringLiteral("C") : QStringLiteral("D");
    const QString credito = tipoDoc == 141 ? QStringLiteral("D") : QStringLiteral("C");
    if (kxsql::Key(t[4]) == 60) {
        if (!liquido.IsZero())
            entidade->GravaAdiantamento(fornecedor, OrigemCPagCancelaBaixa, baixa, liquido, debito,
                                        U("CANCELAMENTO DE BAIXA DE TÍTULO"), pagamento);
    } else if (adiantamento.Sign() > 0) {
        entidade->GravaAdiantamento(fornecedor, OrigemCPagCancelaBaixa, baixa, adiantamento, credito,
                                    U("CANCELAMENTO DE BAIXA DE TÍTULO"), pagamento);
    }

    TKxDecimal pago = Decimal(t[1]);
    TKxDecimal brutoPago = Decimal(t[2]);
    if (tipo != SitCPagAguardandoCheque && tipo != SitCPagAguardandoBordero) {
        // A write-off that cancelled a return took its amounts off the title;
        // undoing it gives them back.
        if (tipoDoc == 141) {
            pago += liquido;
            brutoPago += bruto;
        } else {
            pago = NaoNegativo(pago - liquido);
            brutoPago = NaoNegativo(brutoPago - bruto);
        }
    }
    if (tipoDoc == 180)
        entidade->LiberaChequeTerceiro();

    kxsql::Exec(c,
                QStringLiteral("UPDATE FINCPAGDOCBAIXA SET FK_SITUACAO = 3, DTOCORRENCIA = CURRENT_TIMESTAMP, "
                               "FK_USUARIOS = :U WHERE PK_CPAGDOCBAIXA = :B"),
                {{QStringLiteral("U"), UsuarioLogado()}, {QStringLiteral("B"), baixa}});
    const int situacao = pago.Sign() > 0 ? SitCPagBaixaParcial : SitCPagPendente;
    kxsql::Exec(c,
                QStringLiteral("UPDATE FINCPAG SET VALORPAGO = :P, VALORBRUTOPAGO = :BP, DTLIQUIDACAO = NULL, "
                               "FK_SITUACAO = :S, DTOCORRENCIA = CURRENT_DATE WHERE PK_CPAG = :T"),
                {{QStringLiteral("P"), QVariant::fromValue(pago)},
                 {QStringLiteral("BP"), QVariant::fromValue(brutoPago)},
                 {QStringLiteral("S"), situacao},
                 {QStringLiteral("T"), chaveTitulo}});
    const QString texto = U("BAIXA TÍTULO CANCELADA");
    Ocorrencia(c, chaveTitulo, situacao, texto);
    Ocorrencia(c, chaveTitulo, SitCPagCancelado, texto);
}

// The title the write-off paid, loaded in the entity's title when it is not already.
TEntidadeCustom* TituloDaBaixa(TfinCPagDocBaixa* entidade, qint64 baixa)
{
    const auto link = kxsql::Select(entidade->Connection(),
                                     QStringLiteral("SELECT FIRST 1 FK_CPAG FROM FINCPAGDOCBAIXALINK "
                                                    "WHERE FK_CPAGDOCBAIXA = :B ORDER BY PK_CPAGDOCBAIXALINK"),
                                     {{QStringLiteral("B"), baixa}});
    if (link.isEmpty())
        throw EfinCPagNaoEncontrado(U("-Baixa sem título vinculado!"));
    const qint64 chave = kxsql::Key(link[0][0]);
    TEntidadeCustom* titulo = entidade->Titulo();
    if (!titulo)
        throw EKxError(U("-Baixa sem título associado!"));
    if (!Carregado(titulo) || Inteiro(titulo->GetValidQry(), "PK_CPAG") != chave) {
        if (!titulo->Load(chave))
            throw EfinCPagNaoEncontrado(U("-Não foi possível encontrar Título (id: %1) do Contas a Pagar.").arg(chave));
    }
    return titulo;
}

qint64 BaixaCarregada(TfinCPagDocBaixa* entidade)
{
    if (!Carregado(entidade))
        throw EKxError(U("-Nenhuma baixa a cancelar!"));
    return Inteiro(entidade->GetValidQry(), "PK_CPAGDOCBAIXA");
}

bool SituacaoBaixavel(int situacao)
{
    switch (situacao) {
    case 1: case 2: case 5: case 6: case 7: case 8: case 9: case 99:
        return true;
    default:
        return false;
    }
}

QString Dinheiro(const TKxDecimal& valor)
{
    return KxFormatDecimal(RoundValue(valor));
}

} // namespace cpagcancelabaixa

// --- cancelling write-offs

qint64 TfinCPagDocBaixa::ChequeDaBaixa(qint64 baixa)
{
    const auto linhas = kxsql::Select(Connection(),
                                      QStringLiteral("SELECT FIRST 1 FK_CPAGCHEQUE FROM FINCPAGCHEQUELINK "
                                                     "WHERE FK_CPAGDOCBAIXA = :B ORDER BY PK_CPAGCHEQUELINK"),
                                      {{QStringLiteral("B"), baixa}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}

bool TfinCPagDocBaixa::ChequeComVariasBaixas()
{
    const qint64 cheque = ChequeDaBaixa(cpagcancelabaixa::BaixaCarregada(this));
    if (cheque == 0)
        return false;
    const auto linhas = kxsql::Select(Connection(),
                                      QStringLiteral("SELECT COUNT(*) FROM FINCPAGCHEQUELINK WHERE FK_CPAGCHEQUE = :C"),
                                      {{QStringLiteral("C"), cheque}});
    return linhas[0][0].toInt() > 1;
}

void TfinCPagDocBaixa::CancelaCheque()
{
    const qint64 baixa = cpagcancelabaixa::BaixaCarregada(this);
    const qint64 cheque = ChequeDaBaixa(baixa);
    if (cheque == 0)
        return;
    kxsql::Grava(Connection(), [&] {
        kxsql::Exec(Connection(),
                    QStringLiteral("UPDATE FINCHEQUE SET SITUACAOCHEQUE = 3, DTCANCELAMENTO = CURRENT_DATE, "
                                   "FK_TIPODOC = COALESCE(FK_TIPODOC, (SELECT FK_TIPODOC FROM FINCPAGDOCBAIXA "
                                   "WHERE PK_CPAGDOCBAIXA = :B)) WHERE PK_CHEQUE = :C"),
                    {{QStringLiteral("B"), baixa}, {QStringLiteral("C"), cheque}});
    });
}

void TfinCPagDocBaixa::LiberaChequeTerceiro()
{
    const qint64 baixa = cpagcancelabaixa::BaixaCarregada(this);
    kxsql::Grava(Connection(), [&] {
        const QVariantMap p{{QStringLiteral("B"), baixa}};
        kxsql::Exec(Connection(),
                    QStringLiteral("UPDATE FINCHEQUETERCEIRO SET FK_CHEQUETERCEIROSTATUS = 1 WHERE PK_CHEQUETERCEIRO IN "
                                   "(SELECT FK_CHEQUETERCEIRO FROM FINCPAGCHEQUETERCEIROLINK WHERE FK_CPAGDOCBAIXA = :B)"),
                    p);
        kxsql::Exec(Connection(), QStringLiteral("DELETE FROM FINCPAGCHEQUETERCEIROLINK WHERE FK_CPAGDOCBAIXA = :B"),
                    p);
    });
}

bool TfinCPagDocBaixa::CancelaBaixaTitulo()
{
    using namespace cpagcancelabaixa;
    const qint64 baixa = BaixaCarregada(this);
    TEntidadeCustom* titulo = TituloDaBaixa(this, baixa);
    // A movement that loses a race on the account's balance is run again
    // whole; a refusal is not.
    TFinRetry::Executa(Connection(), [&] { Cancela(this, titulo); });
    Load(baixa);
    titulo->Load(Inteiro(titulo->GetValidQry(), "PK_CPAG"));
    return true;
}

bool TfinCPagDocBaixa::CancelarTitulosDoLote()
{
    using namespace cpagcancelabaixa;
    const qint64 propria = BaixaCarregada(this);
    const qint64 cheque = ChequeDaBaixa(propria);
    TKxConnection* c = Connection();
    TEntidadeCustom* titulo = TituloDaBaixa(this, propria);
    const qint64 chaveTitulo = Inteiro(titulo->GetValidQry(), "PK_CPAG");
    TFinRetry::Executa(c, [&] {
        const auto pares = kxsql::Select(c,
                                         QStringLiteral("SELECT CL.FK_CPAGDOCBAIXA, BL.FK_CPAG, BX.FK_SITUACAO "
                                                        "FROM FINCPAGCHEQUELINK CL "
                                                        "JOIN FINCPAGDOCBAIXALINK BL ON BL.FK_CPAGDOCBAIXA = CL.FK_CPAGDOCBAIXA "
                                                        "JOIN FINCPAGDOCBAIXA BX ON BX.PK_CPAGDOCBAIXA = CL.FK_CPAGDOCBAIXA "
                                                        "WHERE CL.FK_CPAGCHEQUE = :C "
                                                        "ORDER BY CL.PK_CPAGCHEQUELINK, BL.PK_CPAGDOCBAIXALINK"),
                                         {{QStringLiteral("C"), cheque}});
        // The write-off the caller holds goes first, compared with the title
        // as the caller loaded it; the cheque's others already cancelled are
        // skipped.
        Cancela(this, titulo);
        for (const kxsql::TRow& par : pares) {
            const qint64 chaveBaixa = kxsql::Key(par[0]);
            if (chaveBaixa == propria || par[2].toInt() == SitCPagCancelado)
                continue;
            TfinConexaoPadrao padrao(c);
            auto outro = TEntidadeCustom::Create<TfinCPag>();
            if (!outro->Load(par[1]))
                throw EfinCPagNaoEncontrado(
                    U("-Não foi possível encontrar Título (id: %1) do Contas a Pagar. (CancelarTitulosDoLote)")
                        .arg(kxsql::Key(par[1])));
            TfinCPagDocBaixa* entidade = outro->DocBaixa();
            entidade->SetTitulo(outro.get());
            if (!entidade->Load(chaveBaixa))
                throw EfinCPagNaoEncontrado(
                    U("-Não foi possível encontrar Documento de Baixa (id: %1). (CancelarTitulosDoLote)")
                        .arg(chaveBaixa));
            Cancela(entidade, outro.get());
        }
    });
    Load(propria);
    titulo->Load(chaveTitulo);
    return true;
}

bool TfinCPagDocBaixa::CancelaBaixa()
{
    if (ChequeComVariasBaixas())
        return CancelarTitulosDoLote();
    return CancelaBaixaTitulo();
}

// --- reversals and returns

bool TfinCPag::Estorna()
{
    TKxDataSet* ds = GetValidQry();
    if (!ds || !ds->Active() || ds->IsEmpty() || SaldoAPagar().Sign() <= 0 ||
        cpagcancelabaixa::Inteiro(ds, "FK_SITUACAO") != SitCPagPendente)
        throw EKxError(QString::fromUtf8("-Título já consta como pago, não pode ser estonado!"));
    BaixaDevolucao(140, nullptr, SaldoAPagar());
    return true;
}

void TfinCPag::EstornaTitulosOrigem(qint64 origemId, int origem)
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    const auto titulos = kxsql::Select(c,
                                       QStringLiteral("SELECT PK_CPAG, FK_SITUACAO FROM FINCPAG WHERE FK_ORIGEMDOCID = :ID "
                                                      "AND FK_ORIGEMDOC = :ORIGEM ORDER BY PK_CPAG"),
                                       {{QStringLiteral("ID"), origemId}, {QStringLiteral("ORIGEM"), origem}});
    for (const kxsql::TRow& linha : titulos) {
        // A cancelled title has nothing left to reverse.
        if (linha[1].toInt() == SitCPagCancelado)
            continue;
        TfinConexaoPadrao padrao(c);
        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        if (!titulo->Load(linha[0]))
            continue;
        titulo->Estorna();
    }
    transacao.Commit();
}

void TfinCPag::BaixaDevolucao(int tipoDoc, TNotaSaida* notaDevolucao, const TKxDecimal& valor)
{
    TValoresBaixaCPag valores;
    valores.ValorDocto = valor;
    valores.Data = Connection()->DATE();
    valores.TipoDoc = tipoDoc;
    valores.NumDocto = tipoDoc == 141 ? QStringLiteral("Cancelamento") : QStringLiteral("Estorno");
    if (const qint64 conta = cpagcancelabaixa::Inteiro(GetValidQry(), "FK_CONTACORRENTE"); conta != 0)
        valores.ContaCorrente = conta;
    else
        valores.ContaDoTitulo = false;
    valores.NotaDevolucao = notaDevolucao;
    // A write-off that does not pass its checks is not posted: the title's
    // amounts would otherwise move on a write-off that was never valid.
    try {
        TBaixaCPagHandle::Baixa(this, valores);
    } catch (const EBaixaRecusada& e) {
        throw EKxError(QString::fromUtf8("-Estorno não realizado:\r\n") + e.Message());
    }
}

std::unique_ptr<TKxDataSet> TfinCPag::SqlTitulosNota(qint64 nota, int origem)
{
    std::unique_ptr<TKxDataSet> query =
        TSqlComando{QStringLiteral("SELECT CP.PK_CPAG, CP.FK_EMPRESAS, EMP.NOMEEMPRESA, CP.NUMDOCTO, CP.VALORPARCELA, "
                                   "CP.VALORPAGO, CP.DTPREVISAOPAG, CP.FK_SITUACAO, SIT.DESCRICAO AS SITUACAOTITULO "
                                   "FROM FINCPAG CP "
                                   "LEFT JOIN FINSITUACAO SIT ON SIT.PK_SITUACAO = CP.FK_SITUACAO "
                                   "LEFT JOIN ALLEMPRESAS EMP ON EMP.PK_EMPRESAS = CP.FK_EMPRESAS "
                                   "WHERE CP.FK_ORIGEMDOCID = :ORIGEMID AND CP.FK_ORIGEMDOC = :ORIGEM "
                                   "ORDER BY CP.PK_CPAG"),
                    {{QStringLiteral("ORIGEMID"), nota}, {QStringLiteral("ORIGEM"), origem}}}
            .CriaQuery();
    query->Open();
    return query;
}

void TfinCPag::BaixaPorDevolucao(qint64 nota, int origem, QString& aviso, TNotaSaida* notaDevolucao, int tipoDoc)
{
    using namespace cpagcancelabaixa;
    aviso.clear();
    if (!notaDevolucao)
        throw EKxError(U("-Nota de devolução não informada!"));
    const bool cancelando = TfinCPagDocBaixa::NotaEmCancelamento(notaDevolucao);
    // Taking back what a return wrote off only subtracts on a return note
    // being cancelled; on any other it would pay the titles a second time.
    if (tipoDoc == 141 && !cancelando)
        throw EKxError(U("-Nota de devolução não está em cancelamento!"));
    const TKxDecimal devolvido = notaDevolucao->GetFieldAsDecimal(TPedidoNota::totalGeral);
    const QString numeroDevolucao = notaDevolucao->GetFieldAsString(TPedidoNota::numero);
    TKxConnection* c = GetDefaultConnection();
    const auto carrega = [](qint64 chave) {
        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        titulo->Load(chave);
        return titulo;
    };

    std::unique_ptr<TKxDataSet> titulos = SqlTitulosNota(nota, origem);
    TKxDecimal abertos(0, 4);
    TKxDecimal outros(0, 4);
    for (titulos->First(); !titulos->Eof(); titulos->Next()) {
        auto titulo = carrega(titulos->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt());
        const TKxDecimal saldo = titulo->SaldoAPagar();
        if (saldo.Sign() > 0 && devolvido.Sign() > 0 &&
            SituacaoBaixavel(titulos->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger()))
            abertos += saldo;
        else
            outros += saldo;
    }
    if (!GetConfigGeral()->IsSet(QStringLiteral("RetDevBaixaFin"))) {
        if (abertos.Sign() > 0 || outros.Sign() > 0)
            aviso = U("Ocorreu devolução da Nota %1, por meio da Nota de Devolução %2 \r\n"
                      "Se faz necessário verificar a questão financeira dos títulos.")
                        .arg(nota)
                        .arg(numeroDevolucao);
        return;
    }

    kxsql::TTransacaoPropria transacao(c);
    TKxDecimal restante = devolvido;
    if (!cancelando && abertos < restante)
        restante = TKxDecimal(0, 4);
    QString linhas;
    for (titulos->Last(); !titulos->Bof(); titulos->Prior()) {
        const qint64 chave = titulos->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
        auto titulo = carrega(chave);
        TKxDataSet* ds = titulo->GetValidQry();
        bool baixado = false;
        if (cancelando) {
            // Each title gets back what the returns wrote off on it and was
            // not given back yet, within the note's total and never below
            // nothing paid.
            const auto linha = kxsql::Select(
                c,
                QStringLiteral("SELECT SUM(CASE WHEN BX.FK_TIPODOC = 140 THEN BX.VALORDOCTOPAG "
                               "ELSE -BX.VALORDOCTOPAG END) FROM FINCPAGDOCBAIXA BX "
                               "JOIN FINCPAGDOCBAIXALINK L ON L.FK_CPAGDOCBAIXA = BX.PK_CPAGDOCBAIXA "
                               "WHERE L.FK_CPAG = :T AND BX.FK_SITUACAO <> 3 AND (BX.FK_TIPODOC = 141 OR "
                               "(BX.FK_TIPODOC = 140 AND BX.NUMDOCTOPAG = 'Estorno'))"),
                {{QStringLiteral("T"), chave}});
            TKxDecimal valor = Decimal(linha[0][0]);
            const TKxDecimal pago = Decimal(ds->FieldByName(QStringLiteral("VALORPAGO"))->Value());
            if (valor > restante)
                valor = restante;
            if (valor > pago)
                valor = pago;
            if (valor.Sign() > 0) {
                titulo->BaixaDevolucao(141, notaDevolucao, valor);
                restante -= valor;
                baixado = true;
            }
        } else {
            const TKxDecimal saldo = titulo->SaldoAPagar();
            if (saldo.Sign() > 0 && restante.Sign() > 0 &&
                SituacaoBaixavel(titulos->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger())) {
                const TKxDecimal valor = saldo < restante ? saldo : restante;
                titulo->BaixaDevolucao(tipoDoc, notaDevolucao, valor);
                restante -= valor;
                baixado = true;
            }
        }
        const QString prefixo =
            baixado ? U("Baixado por devolução: ") : U("NÃO pode ser Baixado pela devolução: ");
        titulo->Load(chave);
        ds = titulo->GetValidQry();
        linhas += prefixo + U("Empresa %1, Título: %2, Valor: %3 Valor Recebido: %4, Dt.Prev.Pag: %5, Situação: %6\r\n")
                                .arg(titulos->FieldByName(QStringLiteral("NOMEEMPRESA"))->AsString().trimmed(),
                                     ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed(),
                                     Dinheiro(Decimal(ds->FieldByName(QStringLiteral("VALORPARCELA"))->Value())),
                                     Dinheiro(Decimal(ds->FieldByName(QStringLiteral("VALORPAGO"))->Value())),
                                     ds->FieldByName(QStringLiteral("DTPREVISAOPAG"))
                                         ->AsDate()
                                         .toString(QStringLiteral("dd/MM/yyyy")),
                                     TfinCPag::DescricaoSituacao(
                                         ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger(), c));
    }
    transacao.Commit();
    if (!linhas.isEmpty())
        aviso = U("Ocorreu devolução da Nota %1, por meio da Nota de Devolução %2 \r\n"
                  "Se faz necessário verificar a questão financeira dos seguinte títulos: \r\n")
                    .arg(nota)
                    .arg(numeroDevolucao) +
                linhas;
}
