#include "fincpagdocbaixa.h"

#include "fincpag.h"
#include "orccentrocustohandle.h"

#include "finadiantamento.h"
#include "fincampos.h"
#include "finconexaopadrao.h"
#include "findatas.h"
#include "fininstantaneo.h"
#include "finmovctacorr.h"
#include "finrateiomovimento.h"
#include "finretry.h"
#include "fintravatitulo.h"
#include "tipodocdao.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "notasaida.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <algorithm>
#include <iterator>
#include <optional>

const char* const TfinCPagDocBaixa::MsgTituloAlterado = "-Título alterado por outro usuário! Carregue-o novamente.";
const char* const TfinCPagDocBaixa::MsgBaixaJaEfetuada = "-Baixa já efetuada!";

namespace fincpagdocbaixa {

using namespace fincampos;
using fintravatitulo::DadosTitulo;
using titulobaixa::Valor;
using titulobaixa::Zero;

EKxError UsuarioInexistente(qint64 usuario)
{
    return EKxError(U("-Usuário ID [") + QString::number(usuario) +
                    U("] inexistente na tabela de Usuários [\"WFCOOPERADOR\"]"));
}

// The server's clock and the user's check in one round trip: a posting
// needs both at once, and each is a statement of its own otherwise.
struct TAgoraUsuario {
    QDateTime agora;
    bool usuarioExiste;
};

TAgoraUsuario AgoraEUsuario(TKxConnection* c, qint64 usuario)
{
    const auto linhas = kxsql::Select(c,
                                      QStringLiteral("SELECT CAST(CURRENT_TIMESTAMP AS TIMESTAMP), "
                                                     "(SELECT 1 FROM WFCOOPERADOR WHERE PK_COOPERADOR = :K) "
                                                     "FROM RDB$DATABASE"),
                                      {{"K", usuario}});
    return {linhas[0][0].toDateTime(), !linhas[0][1].isNull()};
}

// Capitals as the occurrence texts have always had them: a to z only, so
// "por Renegociação" reads "POR RENEGOCIAçãO".
QString MaiusculasAscii(const QString& texto)
{
    QString r = texto;
    for (QChar& ch : r) {
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 'a' + 'A');
    }
    return r;
}

using TDadosTitulo = titulo::TValoresTitulo;

TDadosTitulo LeTitulo(TKxDataSet* ds)
{
    return titulo::LeTitulo(titulo::Pagar, ds, Zero());
}

const QStringList& CamposTitulo()
{
    static const QStringList campos{"VALORPAGO", "VALORBRUTOPAGO", "FK_SITUACAO", "DTOCORRENCIA", "DTLIQUIDACAO"};
    return campos;
}

const QStringList& CamposBaixa()
{
    static const QStringList campos{"FK_SITUACAO", "FK_USUARIOS", "FK_CONTACORRENTE"};
    return campos;
}

// A posting that fails leaves its write-off row pending in memory, so that the
// same row may be posted again. A caller that types the write-off again
// instead (the write-off screen, the transfer, the renegotiation) adds a
// second pending row: only the row being posted may reach the database, not
// the failed one beside it.
void DescartaOutrasPendentes(TKxDataSet* ds)
{
    if (ds->State() != dsBrowse || ds->ChangeCount() == 0)
        return;
    const TKxBookmark atual = ds->GetBookmark();
    QVector<TKxBookmark> sobras;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (ds->GetBookmark() != atual && ds->UpdateStatus() == usInserted)
            sobras << ds->GetBookmark();
    }
    for (TKxBookmark sobra : std::as_const(sobras)) {
        ds->GotoBookmark(sobra);
        ds->RevertRecord();
    }
    ds->GotoBookmark(atual);
}

bool FormaCheque(int tipoDoc)
{
    return tipoDoc == 20 || tipoDoc == 30 || tipoDoc == 35;
}

} // namespace fincpagdocbaixa

namespace fcpbx = fincpagdocbaixa;

TfinCPagDocBaixa::TfinCPagDocBaixa(TEntidadeCustom* titulo)
    : TTituloBaixa(titulo::Pagar, titulobaixa::Pagar, titulo)
{
}

void TfinCPagDocBaixa::DefineEntity()
{
    SetTableName(QStringLiteral("finCPagDocBaixa"));
    SetKeyField(QStringLiteral("PK_CPagDocBaixa"));
    SetRefreshCache(true);
}

// --- validation

void TfinCPagDocBaixa::ValidaCampos(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    TKxDataSet* ds = GetValidQry();
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };

    if (ds->State() == dsInsert) {
        const fcpbx::TAgoraUsuario lido = fcpbx::AgoraEUsuario(Connection(), fcpbx::UsuarioLogado());
        if (!lido.usuarioExiste)
            throw fcpbx::UsuarioInexistente(fcpbx::UsuarioLogado());
        ds->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetAsDateTime(lido.agora);
        ds->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsLargeInt(fcpbx::UsuarioLogado());
    } else {
        VerificaUsuario(fcpbx::UsuarioLogado());
    }
    const fcpbx::TDadosTitulo titulo = fcpbx::LeTitulo(fcpbx::DadosTitulo(m_titulo));
    const TKxDecimal adiantamento = fcpbx::Valor(ds, "VALORADIANTAMENTO");
    const QString formato = QStringLiteral("dd/MM/yyyy");

    if (checa("DTPAGAMENTO")) {
        const QDate pagamento = fcpbx::Data(ds, "DTPAGAMENTO");
        if (!pagamento.isValid())
            AddError(fcpbx::U("Obrigatório informar o Campo \"Data de Pagamento\" !"), QStringLiteral("DTPAGAMENTO"));
        else if (titulo.Emissao.isValid() && pagamento < titulo.Emissao)
            AddError(fcpbx::U("Data de Pagamento em \"") + pagamento.toString(formato) +
                         fcpbx::U("\" não pode ser inferior a Data de Emissão em \"") +
                         titulo.Emissao.toString(formato) + fcpbx::U("\" do título (") + titulo.Numero +
                         QLatin1String(")"),
                     QStringLiteral("DTPAGAMENTO"));
    }
    ValidaContaForma(ds, checa);
    if (checa("VALORADIANTAMENTO") && adiantamento.Sign() > 0 &&
        adiantamento > TfinCPag::SaldoAdiantamento(titulo.CliFor, Connection()))
        AddError(fcpbx::U("Valor de Adiantamento é maior do que o Saldo do Fornecedor !"),
                 QStringLiteral("VALORADIANTAMENTO"));
    ValidaValores(ds, checa, allFields, titulo.Saldo());
}

// --- advances

void TfinCPagDocBaixa::GravaAdiantamento(qint64 cliFor, int origemDoc, qint64 origemDocId, const TKxDecimal& valor,
                                         const QString& tipoMovto, const QString& descricao, const QDate& data,
                                         const QString& tipo)
{
    TKxConnection* c = Connection();
    kxsql::Grava(c, [&] {
        finadiantamento::Grava(c, cliFor, origemDoc, origemDocId, valor, tipoMovto, descricao, data, tipo);
    });
}

// --- posting

void TfinCPagDocBaixa::ConfereTitulo(qint64 titulo)
{
    static const char* const campos[] = {"FK_SITUACAO",     "VALORPARCELA",  "VALORJUROS",      "VALORMULTA",
                                         "VALOROUTROSACRES", "VALORDESCONTO", "VALORABATIMENTO", "VALOROUTRASDEDUC",
                                         "VALORPAGO",        "VALORBRUTOPAGO"};
    const auto linha = fintravatitulo::LeComTrava(
        Connection(),
        QStringLiteral("SELECT FK_SITUACAO, VALORPARCELA, VALORJUROS, VALORMULTA, VALOROUTROSACRES, VALORDESCONTO, "
                       "VALORABATIMENTO, VALOROUTRASDEDUC, VALORPAGO, VALORBRUTOPAGO FROM FINCPAG WHERE PK_CPAG = :K "
                       "WITH LOCK"),
        titulo);
    if (!linha)
        throw EFinCPagAlterado(fcpbx::U(MsgTituloAlterado));
    TKxDataSet* ds = fcpbx::DadosTitulo(m_titulo);
    const bool igual = (*linha)[0].toInt() == fintravatitulo::Lido(ds, campos[0]).toInt() &&
                       fintravatitulo::ValoresIguais(*linha, 1, ds, campos + 1, int(std::size(campos)) - 1);
    if (!igual)
        throw EFinCPagAlterado(fcpbx::U(MsgTituloAlterado));
}

void TfinCPagDocBaixa::ConfereBaixa(qint64 baixa)
{
    const auto jaPostada = [](int situacao) {
        return situacao == SitCPagCancelado || situacao == SitCPagBaixaParcial || situacao == SitCPagBaixaTotal ||
               situacao == SitCPagRenegociado;
    };
    // The stored row decides: a new row may come with its kind already filled.
    QVector<kxsql::TRow> linhas;
    try {
        linhas = kxsql::Select(Connection(),
                               QStringLiteral("SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = :K "
                                              "WITH LOCK"),
                               {{"K", baixa}});
    } catch (const EKxDatabaseError& e) {
        if (e.IsUpdateConflict())
            throw EFinCPagNaoPermitido(fcpbx::U(MsgBaixaJaEfetuada));
        throw;
    }
    if (!linhas.isEmpty() && jaPostada(linhas[0][0].toInt()))
        throw EFinCPagNaoPermitido(fcpbx::U(MsgBaixaJaEfetuada));
}

bool TfinCPagDocBaixa::NotaEmCancelamento(TNotaSaida* nota)
{
    return nota && nota->GetFieldAsDateTime(TNotaSaida::dataCancelamento).isValid();
}

bool TfinCPagDocBaixa::Efetua(bool geraMovimento, TNotaSaida* notaDevolucao)
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    struct TEsqueceHoje {
        QDate& hoje;
        ~TEsqueceHoje() { hoje = QDate(); }
    } esqueceHoje{m_hojeServidor};
    std::optional<TfinInstantaneo> antesTitulo, antesBaixa;
    try {
        TKxDataSet* titulo = fcpbx::DadosTitulo(m_titulo);
        TKxDataSet* baixa = GetValidQry();
        if (!baixa || !baixa->Active() || baixa->IsEmpty())
            throw EKxError(fcpbx::U("-Nenhuma baixa a efetuar!"));
        fcpbx::DescartaOutrasPendentes(baixa);
        antesTitulo.emplace(titulo, fcpbx::CamposTitulo());
        antesBaixa.emplace(baixa, fcpbx::CamposBaixa());
        const qint64 chaveTitulo = fcpbx::Inteiro(titulo, "PK_CPAG");
        const qint64 chaveBaixa = fcpbx::Inteiro(baixa, "PK_CPAGDOCBAIXA");
        ConfereBaixa(chaveBaixa);
        ConfereTitulo(chaveTitulo);

        const fcpbx::TDadosTitulo t = fcpbx::LeTitulo(titulo);
        int tipo = TipoBaixa();
        const QString rotulo = tipo == SitCPagBaixaTotal    ? QStringLiteral("Total")
                               : tipo == SitCPagBaixaParcial ? QStringLiteral("Parcial")
                                                             : fcpbx::U("por Renegociação");
        const int forma = int(fcpbx::Inteiro(baixa, "FK_TIPODOC"));
        const int situacaoBaixa = int(fcpbx::Inteiro(baixa, "FK_SITUACAO"));
        if (situacaoBaixa != SitCPagAguardandoCheque && situacaoBaixa != SitCPagAguardandoBordero) {
            if (fcpbx::FormaCheque(forma))
                tipo = SitCPagAguardandoCheque;
            else if (forma == 125)
                tipo = SitCPagAguardandoBordero;
        }
        const bool aguardando = tipo == SitCPagAguardandoCheque || tipo == SitCPagAguardandoBordero;
        const bool subtrai = NotaEmCancelamento(notaDevolucao);
        const QDate pagamento = fcpbx::Data(baixa, "DTPAGAMENTO");

        const TKxDecimal liquido = RoundValue(ValorLiquido());
        const TKxDecimal bruto = RoundValue(ValorBruto());
        TKxDecimal pago = RoundValue(t.Liquidado);
        TKxDecimal brutoPago = RoundValue(t.BrutoLiquidado);
        // Every payment counts, even one far above the balance: its
        // write-off and movement stay, so the title must show it too.
        if (subtrai) {
            pago = fcpbx::NaoNegativo(pago - liquido);
            brutoPago = fcpbx::NaoNegativo(brutoPago - bruto);
        } else if (!aguardando) {
            pago += liquido;
            brutoPago += bruto;
        }
        fcpbx::Edita(titulo);
        fcpbx::SetaValor(titulo, "VALORPAGO", pago);
        fcpbx::SetaValor(titulo, "VALORBRUTOPAGO", brutoPago);

        QString ocorrencia;
        if (forma == 140 || forma == 141) {
            ocorrencia = forma == 140 ? QStringLiteral("ESTORNO REALIZADO")
                                      : QStringLiteral("CANCELAMENTO DO ESTORNO REALIZADO");
            if (notaDevolucao)
                ocorrencia += QStringLiteral(" PELA NF. ") + notaDevolucao->GetFieldAsString(TPedidoNota::numero);
        } else {
            ocorrencia = QStringLiteral("BAIXA ") + fcpbx::MaiusculasAscii(rotulo) + QStringLiteral(" REALIZADA");
            if (tipo == SitCPagAguardandoCheque)
                ocorrencia += fcpbx::U(", AGUARDANDO EMISSÃO DE CHEQUE");
            else if (tipo == SitCPagAguardandoBordero)
                ocorrencia += fcpbx::U(", AGUARDANDO EMISSÃO DE BORDERÔ");
        }
        // Taking a posting back leaves the title open again, not paid: part
        // paid while something paid remains, else pending.
        const int situacaoTitulo =
            subtrai ? (pago.Sign() > 0 || brutoPago.Sign() > 0 ? SitCPagBaixaParcial : SitCPagPendente) : tipo;
        auto* cpag = dynamic_cast<TfinCPag*>(m_titulo);
        if (!cpag)
            throw EKxError(fcpbx::U("-Baixa sem título associado!"));
        cpag->AlteraSituacao(situacaoTitulo, ocorrencia);
        const fcpbx::TAgoraUsuario lido = fcpbx::AgoraEUsuario(c, fcpbx::UsuarioLogado());
        m_hojeServidor = lido.agora.date();
        if (TKxField* f = titulo->FindField(QStringLiteral("DTOCORRENCIA")))
            f->SetAsDate(m_hojeServidor);
        if (subtrai)
            titulo->FieldByName(QStringLiteral("DTLIQUIDACAO"))->Clear();
        else if (tipo == SitCPagBaixaTotal)
            titulo->FieldByName(QStringLiteral("DTLIQUIDACAO"))->SetAsDate(pagamento);

        fcpbx::Edita(baixa);
        if (!lido.usuarioExiste)
            throw fcpbx::UsuarioInexistente(fcpbx::UsuarioLogado());
        PostaBaixa(baixa, tipo, t.Conta, chaveTitulo, chaveBaixa);

        // A posting taken back takes back its advance movement too.
        const QString credito = subtrai ? QStringLiteral("D") : QStringLiteral("C");
        const QString debito = subtrai ? QStringLiteral("C") : QStringLiteral("D");
        const TKxDecimal usado = fcpbx::Valor(baixa, "VALORADIANTAMENTO");
        if (t.TipoDoc == 60)
            GravaAdiantamento(t.CliFor, OrigemCPagBaixa, chaveBaixa, liquido, credito, fcpbx::U("BAIXA DE TÍTULO"),
                              pagamento, QStringLiteral("P"));
        else if (usado.Sign() > 0)
            GravaAdiantamento(t.CliFor, OrigemCPagBaixa, chaveBaixa, usado, debito, fcpbx::U("BAIXA DE TÍTULO"),
                              pagamento, QStringLiteral("P"));

        const titulobaixa::TFormaBaixa tipoDoc = titulobaixa::LeForma(c, forma);
        if (tipoDoc.GeraMovimento && geraMovimento && !aguardando && !titulo::SemMovimento(forma) &&
            liquido.Sign() > 0)
            GeraMovimento(OrigemCPagBaixa, chaveBaixa, 1, liquido, chaveTitulo, fcpbx::Texto(titulo, "DESCRICAO"),
                          tipoDoc.DiaPagtoOperadora, tipoDoc.DiasCredito);

        fcpbx::Posta(titulo);
        {
            // The budget hook reads through the default connection: the write-off's, in its transaction.
            TfinConexaoPadrao padrao(c);
            TOrcCentroCustoHandle::AtualizaOrcamento(chaveTitulo, true, liquido, t.Parcela, pagamento);
        }
        titulo->ApplyChanges();
        transacao.Commit();
        return true;
    } catch (const EKxError& e) {
        Desfaz(transacao, antesTitulo, antesBaixa);
        const QString mensagem = e.Message();
        if (mensagem == fcpbx::U(MsgTituloAlterado))
            throw EFinCPagAlterado(mensagem);
        if (mensagem == fcpbx::U(MsgBaixaJaEfetuada))
            throw EFinCPagNaoPermitido(mensagem);
        throw EKxError(fcpbx::U("-Erro na execução da baixa do documento !\r\n>> ") + mensagem);
    }
}

// --- bank movement

QDate TfinCPagDocBaixa::DataMovimento(const QDate& pagamento, int diaPagtoOperadora, int diasCredito)
{
    return DataOperadora(pagamento, diaPagtoOperadora, diasCredito);
}

void TfinCPagDocBaixa::GeraMovimento(int origemDoc, qint64 baixa, int situacao, const TKxDecimal& valor,
                                     qint64 titulo, const QString& descricao, int diaPagtoOperadora, int diasCredito)
{
    if (valor.Sign() <= 0)
        return;
    // Stamped with the posting's own date, read once with the user's check.
    GravaMovimento({origemDoc, baixa, situacao, valor, titulo, descricao, diaPagtoOperadora, diasCredito,
                    m_hojeServidor});
}

QVariant TfinCPagDocBaixa::EmpresaMovimento(TKxConnection*, qint64)
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

// --- the title's side

bool TfinCPag::EfetuaBaixa(bool geraMovimento, TNotaSaida* notaDevolucao)
{
    TfinCPagDocBaixa* baixa = DocBaixa();
    baixa->SetTitulo(this);
    return baixa->Efetua(geraMovimento, notaDevolucao);
}

void TfinCPag::GeraMovCtaCorrente(int origemDoc, qint64 baixa, int situacao, const TKxDecimal& valor, qint64 titulo,
                                  const QString& descricao, int diaPagtoOperadora, int diasCredito)
{
    DocBaixa()->SetTitulo(this);
    DocBaixa()->GeraMovimento(origemDoc, baixa, situacao, valor, titulo, descricao, diaPagtoOperadora, diasCredito);
}

void TfinCPag::GravaLinkBaixa(qint64 baixa)
{
    TKxConnection* c = Connection();
    const qint64 titulo = fcpbx::Inteiro(fcpbx::DadosTitulo(this), "PK_CPAG");
    kxsql::Grava(c, [&] { titulo::GravaLinkBaixa(c, titulo::Pagar, titulo, baixa); });
}

qint64 TfinCPag::UltimaBaixa(int tipoDoc)
{
    const qint64 titulo = fcpbx::Inteiro(fcpbx::DadosTitulo(this), "PK_CPAG");
    QString sql = QStringLiteral("SELECT MAX(B.PK_CPAGDOCBAIXA) FROM FINCPAGDOCBAIXA B JOIN FINCPAGDOCBAIXALINK L "
                                 "ON L.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA WHERE L.FK_CPAG = :T "
                                 "AND COALESCE(B.FK_SITUACAO, 0) <> 3");
    QVariantMap params{{"T", titulo}};
    if (tipoDoc != 0) {
        sql += QStringLiteral(" AND B.FK_TIPODOC = :F");
        params.insert(QStringLiteral("F"), tipoDoc);
    }
    const auto linhas = kxsql::Select(Connection(), sql, params);
    return linhas.isEmpty() || linhas[0][0].isNull() ? 0 : kxsql::Key(linhas[0][0]);
}
