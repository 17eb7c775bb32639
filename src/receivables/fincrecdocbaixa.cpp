#include "fincrecdocbaixa.h"

#include "contacorrentedao.h"
#include "fincrec.h"
#include "finadiantamento.h"
#include "fincampos.h"
#include "finconexaopadrao.h"
#include "findatas.h"
#include "fininstantaneo.h"
#include "finmovctacorr.h"
#include "finocorrencia.h"
#include "finrateiomovimento.h"
#include "finretry.h"
#include "fintravatitulo.h"
#include "tipodocdao.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "pedidonota.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QTime>

#include <algorithm>
#include <iterator>
#include <optional>

const char* const TfinCRecDocBaixa::MsgTituloAlterado =
    "-Título alterado por outro usuário! Carregue-o novamente.";

namespace fincrecdocbaixa {

using namespace fincampos;
using fintravatitulo::DadosTitulo;
using titulobaixa::Valor;
using titulobaixa::Zero;

TfinCRecDocBaixa::TAtualizaComissaoPrevista& ComissaoPrevista()
{
    static TfinCRecDocBaixa::TAtualizaComissaoPrevista servico;
    return servico;
}

int EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

// Money kept as the program shows it: two decimals.
TKxDecimal Centavos(const TKxDecimal& valor)
{
    return valor.Rescaled(2);
}

bool PreferenciaComercial(int campo)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return false;
    TPrefComercial* pref = empresa->GetPrefComercial();
    return pref && pref->Active() && !pref->IsEmpty() && pref->GetFieldAsBoolean(campo);
}

using TDadosTitulo = titulo::TValoresTitulo;

TDadosTitulo LeTitulo(TKxDataSet* ds)
{
    return titulo::LeTitulo(titulo::Receber, ds, Zero());
}

void GravaOcorrencia(TKxConnection* c, qint64 titulo, int situacao, const QString& texto)
{
    finocorrencia::Grava(c, finocorrencia::TTitulo::Receber, titulo, situacao, texto, QStringLiteral("HH:mm"), false);
}

// The title's situation and one occurrence row, as every situation change writes them.
void AlteraSituacao(TKxConnection* c, TKxDataSet* ds, qint64 titulo, int situacao, const QString& texto)
{
    Edita(ds);
    ds->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(situacao);
    if (TKxField* f = ds->FindField(QStringLiteral("DTOCORRENCIA")))
        f->SetAsDate(AgoraServidor(c).date());
    GravaOcorrencia(c, titulo, situacao, texto);
}

// Posts the title's row and writes it within the caller's transaction.
void GravaTitulo(TKxDataSet* ds)
{
    Posta(ds);
    ds->ApplyChanges();
}

// The receivables' advance row of an origin, if any: (client, value).
std::optional<std::pair<qint64, TKxDecimal>> AdiantamentoOrigem(TKxConnection* c, int origem, qint64 chave)
{
    const auto linhas = kxsql::Select(c,
                                      QStringLiteral("SELECT FK_CLIFOR, VALOR FROM FINADIANTAMENTOCLI "
                                                     "WHERE FK_ORIGEMDOC = :O AND FK_ORIGEMDOCID = :K AND TIPO = 'R'"),
                                      {{"O", origem}, {"K", chave}});
    if (linhas.isEmpty())
        return std::nullopt;
    return std::make_pair(kxsql::Key(linhas[0][0]), titulobaixa::Decimal(linhas[0][1]));
}

const QStringList& CamposTitulo()
{
    static const QStringList campos{"VALORRECEBIDO", "VALORBRUTORECEBIDO", "FK_SITUACAO",
                                    "DTOCORRENCIA",  "DTLIQUIDACAO",       "DTBASEPAGAMENTOCOMISSAO"};
    return campos;
}

const QStringList& CamposBaixa()
{
    static const QStringList campos{"FK_SITUACAO", "FK_USUARIOS", "FK_CONTACORRENTE", "DTOCORRENCIA"};
    return campos;
}

TEntidadeCustom::Ptr<TfinMovCtaCorr> NovoMovimento(TKxConnection* c)
{
    TfinConexaoPadrao padrao(c);
    return TEntidadeCustom::Create<TfinMovCtaCorr>();
}

} // namespace fincrecdocbaixa

namespace fcbx = fincrecdocbaixa;

TfinCRecDocBaixa::TfinCRecDocBaixa(TEntidadeCustom* titulo)
    : TTituloBaixa(titulo::Receber, titulobaixa::Receber, titulo)
{
}

void TfinCRecDocBaixa::InstalaAtualizaComissaoPrevista(TAtualizaComissaoPrevista servico)
{
    fcbx::ComissaoPrevista() = std::move(servico);
}

void TfinCRecDocBaixa::DefineEntity()
{
    SetTableName(QStringLiteral("finCRecDocBaixa"));
    SetKeyField(QStringLiteral("PK_CRecDocBaixa"));
    SetRefreshCache(true);
}

// --- values of the receipt

qint64 TfinCRecDocBaixa::ClienteAdiantamento()
{
    return m_codCliFor != 0 ? m_codCliFor : fcbx::LeTitulo(fcbx::DadosTitulo(m_titulo)).CliFor;
}

// --- validation

void TfinCRecDocBaixa::ValidaCampos(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    VerificaUsuario(fcbx::UsuarioLogado());
    TKxDataSet* ds = GetValidQry();
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };

    if (ds->State() == dsInsert) {
        ds->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetAsDateTime(fcbx::AgoraServidor(Connection()));
        ds->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsLargeInt(fcbx::UsuarioLogado());
    }
    const fcbx::TDadosTitulo titulo = fcbx::LeTitulo(fcbx::DadosTitulo(m_titulo));
    const TKxDecimal recebido = fcbx::Valor(ds, "VALORDOCTOREC");
    const TKxDecimal adiantamento = fcbx::Valor(ds, "VALORADIANTAMENTO");

    if (checa("DTRECEBIMENTO")) {
        const QDate recebimento = fcbx::Data(ds, "DTRECEBIMENTO");
        if (!recebimento.isValid()) {
            AddError(fcbx::U("Obrigatório informar o Campo \"Data de Recebimento\" !"), QStringLiteral("DTRECEBIMENTO"));
        } else if (titulo.Emissao.isValid() && titulo.Emissao > recebimento) {
            if (fcbx::PreferenciaComercial(TPrefComercial::PermitirDataAdtoRetroativa)) {
                if (adiantamento != recebido)
                    AddError(fcbx::U("DATA DE ADIANTAMENTO RETROATIVA permitida somente para \"Valor Adiantamento\" "
                               "igual ao \"Valor do Recebimento\""),
                             QStringLiteral("VALORADIANTAMENTO"));
                if (fcbx::Inteiro(ds, "FK_TIPODOC") != 170)
                    AddError(fcbx::U("DATA DE ADIANTAMENTO RETROATIVA permitida somente para pagamento por "
                               "\"COMPENSAÇÃO DE TÌTULO\""),
                             QStringLiteral("FK_TIPODOC"));
            } else {
                AddError(fcbx::U("Data de Recebimento (") + recebimento.toString(QStringLiteral("dd/MM/yyyy")) +
                             fcbx::U(") não pode ser inferior a Data de Emissão (") +
                             titulo.Emissao.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1String(")"),
                         QStringLiteral("DTRECEBIMENTO"));
            }
        }
    }
    ValidaContaForma(ds, checa);
    if (checa("VALORADIANTAMENTO") && adiantamento.Sign() > 0) {
        if (adiantamento > TfinCRec::SaldoAdiantamento(ClienteAdiantamento(), Connection()))
            AddError(fcbx::U("Valor de Adiantamento é maior do que o Saldo do Cliente !"), QStringLiteral("VALORADIANTAMENTO"));
    }
    ValidaValores(ds, checa, allFields, titulo.Saldo());
}

// --- advances

void TfinCRecDocBaixa::GravaAdiantamento(qint64 cliFor, int origemDoc, const QString& tipo, const QDate& data,
                                         const QString& descricao, const QString& tipoMovto, const TKxDecimal& valor,
                                         qint64 origemDocId)
{
    finadiantamento::Grava(Connection(), cliFor, origemDoc, origemDocId, valor, tipoMovto, descricao, data, tipo);
}

// --- posting

void TfinCRecDocBaixa::ConfereTitulo(qint64 titulo)
{
    static const char* const campos[] = {"VALORPARCELA",     "VALORJUROS",    "VALORMULTA",
                                         "VALOROUTROSACRES", "VALORDESCONTO", "VALORABATIMENTO",
                                         "VALOROUTRASDEDUC", "VALORRECEBIDO", "VALORBRUTORECEBIDO"};
    const auto linha = fintravatitulo::LeComTrava(
        Connection(),
        QStringLiteral("SELECT FK_SITUACAO, VALORPARCELA, VALORJUROS, VALORMULTA, VALOROUTROSACRES, VALORDESCONTO, "
                       "VALORABATIMENTO, VALOROUTRASDEDUC, VALORRECEBIDO, VALORBRUTORECEBIDO FROM FINCREC "
                       "WHERE PK_CREC = :K WITH LOCK"),
        titulo);
    if (!linha)
        throw EKxError(fcbx::U(MsgTituloAlterado));
    TKxDataSet* ds = fcbx::DadosTitulo(m_titulo);
    TKxField* situacao = ds->FieldByName(QStringLiteral("FK_SITUACAO"));
    const QVariant situacaoLida = situacao->OldValue().isNull() ? situacao->Value() : situacao->OldValue();
    const bool igual = (*linha)[0].toInt() == situacaoLida.toInt() &&
                       fintravatitulo::ValoresIguais(*linha, 1, ds, campos, int(std::size(campos)));
    if (!igual)
        throw EKxError(fcbx::U(MsgTituloAlterado));
}

bool TfinCRecDocBaixa::Efetua(bool geraMovimento, bool conciliado, TPedidoNota* notaDevolucao)
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    std::optional<TfinInstantaneo> antesTitulo, antesBaixa;
    try {
        TKxDataSet* titulo = fcbx::DadosTitulo(m_titulo);
        TKxDataSet* baixa = GetValidQry();
        antesTitulo.emplace(titulo, fcbx::CamposTitulo());
        antesBaixa.emplace(baixa, fcbx::CamposBaixa());
        if (baixa->IsEmpty())
            throw EKxError(fcbx::U("-Nenhuma baixa a efetuar!"));
        const qint64 chaveTitulo = fcbx::Inteiro(titulo, "PK_CREC");
        ConfereTitulo(chaveTitulo);

        const fcbx::TDadosTitulo t = fcbx::LeTitulo(titulo);
        const qint64 cliente = ClienteAdiantamento();
        const int tipo = TipoBaixa();
        const QString palavra = tipo == SitCRecBaixaTotal     ? QStringLiteral("Total")
                                : tipo == SitCRecBaixaParcial ? QStringLiteral("Parcial")
                                            : fcbx::U("por Renegociação");
        const TKxDecimal liquido = ValorLiquido();
        const TKxDecimal bruto = ValorBruto();
        const int tipoDocBaixa = int(fcbx::Inteiro(baixa, "FK_TIPODOC"));
        const QDate recebimento = fcbx::Data(baixa, "DTRECEBIMENTO");
        const qint64 chaveBaixa = fcbx::Inteiro(baixa, "PK_CRECDOCBAIXA");

        const TKxDecimal recebido = fcbx::Centavos(t.Liquidado) + fcbx::Centavos(liquido);
        const TKxDecimal brutoRecebido = fcbx::Centavos(t.BrutoLiquidado) + fcbx::Centavos(bruto);
        fcbx::Edita(titulo);
        fcbx::SetaValor(titulo, "VALORRECEBIDO", recebido);
        fcbx::SetaValor(titulo, "VALORBRUTORECEBIDO", brutoRecebido);

        // The receipt's advance row holds the net of what it gives the client
        // (an over-receipt) and what it takes (the advance used), so neither
        // overwrites the other and the cancellation reverses it once.
        TKxDecimal adiantamento = fcbx::Zero();
        if (t.TipoDoc == 60) {
            adiantamento = liquido;
        } else {
            const TKxDecimal total = t.ValorLiquido();
            if (fcbx::PreferenciaComercial(TPrefComercial::VlrRecMaiorCriaAdto) && recebido > total)
                adiantamento = recebido - total;
            adiantamento -= fcbx::Valor(baixa, "VALORADIANTAMENTO");
        }

        QString ocorrencia;
        if (tipoDocBaixa != 140 && tipoDocBaixa != 141) {
            ocorrencia = QStringLiteral("BAIXA ") + palavra.toUpper() + QStringLiteral(" REALIZADA");
            if (tipo == SitCRecRenegociado)
                ocorrencia = fcbx::U("BAIXA POR RENEGOCIAçãO REALIZADA");
        } else {
            ocorrencia = QStringLiteral("ESTORNO REALIZADO");
            if (notaDevolucao)
                ocorrencia += QStringLiteral(" PELA NF. ") + notaDevolucao->GetFieldAsString(TPedidoNota::numero);
            const int perda = TContaCorrenteDAO::ContaPadraoPerda(fcbx::EmpresaSessao());
            if (perda > 0) {
                fcbx::Edita(baixa);
                baixa->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(perda);
            }
        }
        fcbx::AlteraSituacao(c, titulo, chaveTitulo, tipo, ocorrencia);
        if (tipo == SitCRecBaixaTotal)
            titulo->FieldByName(QStringLiteral("DTLIQUIDACAO"))->SetAsDate(recebimento);

        fcbx::Edita(baixa);
        VerificaUsuario(fcbx::UsuarioLogado());
        PostaBaixa(baixa, tipo, t.Conta, chaveTitulo, chaveBaixa);

        if (!adiantamento.IsZero())
            GravaAdiantamento(cliente, 50, QStringLiteral("R"), recebimento, fcbx::U("BAIXA DE TÍTULO"),
                              adiantamento.Sign() > 0 ? QStringLiteral("C") : QStringLiteral("D"),
                              adiantamento.Abs(), chaveBaixa);

        if (tipoDocBaixa != 180) {
            const titulobaixa::TFormaBaixa forma = titulobaixa::LeForma(c, tipoDocBaixa);
            if (fcbx::PreferenciaComercial(TPrefComercial::CRECPerdaObrigObservacao) && !forma.GeraMovimento &&
                fcbx::Texto(baixa, "OBSERVACAO").isEmpty())
                throw EKxError(fcbx::U("-Tipo de baixa sem movimento de \"Conta Corrente\" !\r\nObrigatório detalhar o "
                                 "motivo na Observação!"));
            if (forma.GeraMovimento && geraMovimento && !titulo::SemMovimento(tipoDocBaixa) && liquido.Sign() > 0)
                GeraMovCtaCorr(50, chaveBaixa, forma.DiasCredito, forma.DiaPagtoOperadora,
                               fcbx::Texto(titulo, "DESCRICAO"), chaveTitulo, liquido, conciliado ? 2 : 1);
        }

        fcbx::Posta(titulo);
        if (fcbx::ComissaoPrevista())
            fcbx::ComissaoPrevista()(c, chaveTitulo);
        titulo->ApplyChanges();
        transacao.Commit();
        return true;
    } catch (const EKxError& e) {
        Desfaz(transacao, antesTitulo, antesBaixa);
        if (e.Message() == fcbx::U(MsgTituloAlterado))
            throw EKxError(e.Message());
        throw EKxError(fcbx::U("-Erro na execução da baixa do documento !\r\n>> ") + e.Message());
    }
}

// --- bank movement

QDate TfinCRecDocBaixa::DataCredito(const QDate& recebimento, int diaPagtoOperadora, int diasCredito)
{
    return DataOperadora(recebimento, diaPagtoOperadora, diasCredito);
}

void TfinCRecDocBaixa::GeraMovCtaCorr(int origemDoc, qint64 baixa, int diasCredito, int diaPagtoOperadora,
                                      const QString& descricao, qint64 titulo, const TKxDecimal& valor, int situacao)
{
    GravaMovimento({origemDoc, baixa, situacao, valor, titulo, descricao, diaPagtoOperadora, diasCredito, QDate()});
}

QVariant TfinCRecDocBaixa::EmpresaMovimento(TKxConnection* c, qint64 conta)
{
    const auto empresa = kxsql::Select(
        c, QStringLiteral("SELECT FK_EMPRESAS FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = :K"), {{"K", conta}});
    return empresa.isEmpty() ? QVariant(0) : empresa[0][0];
}

// --- cancellation

void TfinCRecDocBaixa::LiberaChequeTerceiro(qint64 baixa)
{
    TKxConnection* c = Connection();
    const auto cheques = kxsql::Select(c,
                                       QStringLiteral("SELECT CH.PK_CHEQUETERCEIRO, CH.FK_CHEQUETERCEIROSTATUS FROM "
                                                      "FINCRECCHEQUETERCEIROLINK L JOIN FINCHEQUETERCEIRO CH ON "
                                                      "CH.PK_CHEQUETERCEIRO = L.FK_CHEQUETERCEIRO "
                                                      "WHERE L.FK_CRECDOCBAIXA = :B"),
                                       {{"B", baixa}});
    for (const kxsql::TRow& cheque : cheques) {
        const int status = cheque[1].toInt();
        if (status != 1 && status != 2 && status != 5 && status != 6) {
            if (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert)
                DataSet()->Cancel();
            throw EKxError(fcbx::U("-Cancelamento da Baixa não permitido.\r\nCheque de terceiro repassado ou depositado."));
        }
    }
    for (const kxsql::TRow& cheque : cheques)
        kxsql::Exec(c, QStringLiteral("UPDATE FINCHEQUETERCEIRO SET FK_CHEQUETERCEIROSTATUS = 6 "
                                      "WHERE PK_CHEQUETERCEIRO = :K"),
                    {{"K", cheque[0]}});
    kxsql::Exec(c,
                QStringLiteral("DELETE FROM FINADIANTAMENTOCLI WHERE FK_ORIGEMDOC = 50 AND FK_ORIGEMDOCID = :B "
                               "AND TIPO = 'R'"),
                {{"B", baixa}});
}

bool TfinCRecDocBaixa::CancelaBaixa()
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    TKxDataSet* baixa = GetValidQry();
    if (!baixa || !baixa->Active() || baixa->IsEmpty())
        throw EKxError(fcbx::U("-Nenhuma baixa a cancelar!"));
    const qint64 chaveBaixa = fcbx::Inteiro(baixa, "PK_CRECDOCBAIXA");
    // Locked, so that two workstations cannot cancel it both.
    const auto guardada = kxsql::Select(c,
                                        QStringLiteral("SELECT FK_SITUACAO FROM FINCRECDOCBAIXA "
                                                       "WHERE PK_CRECDOCBAIXA = :B WITH LOCK"),
                                        {{"B", chaveBaixa}});
    if (guardada.isEmpty() || guardada[0][0].toInt() == SitCRecCancelado ||
        fcbx::Inteiro(baixa, "FK_SITUACAO") == SitCRecCancelado)
        throw EKxError(fcbx::U("-Baixa já cancelada!"));
    const auto link = kxsql::Select(c,
                                    QStringLiteral("SELECT FIRST 1 FK_CREC FROM FINCRECDOCBAIXALINK "
                                                   "WHERE FK_CRECDOCBAIXA = :B ORDER BY PK_CRECDOCBAIXALINK"),
                                    {{"B", chaveBaixa}});
    if (link.isEmpty())
        throw EKxError(fcbx::U("-Baixa sem título vinculado!"));
    const qint64 chaveTitulo = kxsql::Key(link[0][0]);
    if (!m_titulo)
        throw EKxError(fcbx::U("-Baixa sem título associado!"));
    if (m_titulo->DataSet()->IsEmpty() || fcbx::Inteiro(fcbx::DadosTitulo(m_titulo), "PK_CREC") != chaveTitulo) {
        if (!m_titulo->Load(chaveTitulo))
            throw EKxError(fcbx::U(MsgTituloAlterado));
    }
    TKxDataSet* titulo = fcbx::DadosTitulo(m_titulo);
    ConfereTitulo(chaveTitulo);

    TfinInstantaneo antesTitulo(titulo, fcbx::CamposTitulo());
    TfinInstantaneo antesBaixa(baixa, fcbx::CamposBaixa());
    try {
        Cancela(baixa, titulo, chaveBaixa, chaveTitulo);
        transacao.Commit();
    } catch (const EKxError&) {
        transacao.Rollback();
        antesBaixa.Restaura();
        antesTitulo.Restaura();
        throw;
    }
    return true;
}

bool TfinCRecDocBaixa::CancelaBaixa(qint64 baixa)
{
    if (!Load(baixa))
        throw EKxError(fcbx::U("-Baixa não encontrada!"));
    return CancelaBaixa();
}

void TfinCRecDocBaixa::Cancela(TKxDataSet* baixa, TKxDataSet* titulo, qint64 chaveBaixa, qint64 chaveTitulo)
{
    TKxConnection* c = Connection();
    const TKxDecimal liquido = ValorLiquido();
    const TKxDecimal bruto = ValorBruto();
    const int tipoDocBaixa = int(fcbx::Inteiro(baixa, "FK_TIPODOC"));
    const qint64 conta = fcbx::Inteiro(baixa, "FK_CONTACORRENTE");

    fcbx::Edita(baixa);
    VerificaUsuario(fcbx::UsuarioLogado());
    baixa->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(SitCRecCancelado);
    baixa->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetAsDateTime(fcbx::AgoraServidor(c));
    baixa->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsLargeInt(fcbx::UsuarioLogado());

    auto mov = fcbx::NovoMovimento(c);
    mov->EstornaMovimentosOrigem(OrigemBaixaReceber, chaveBaixa, conta);

    // The receipt's advance row is reversed exactly once: by its opposite
    // here, or, for a received cheque, by the deletion of the row below.
    if (tipoDocBaixa != 180) {
        if (const auto linha = fcbx::AdiantamentoOrigem(c, 50, chaveBaixa); linha && !linha->second.IsZero())
            GravaAdiantamento(linha->first, 70, QStringLiteral("R"), fcbx::Data(baixa, "DTRECEBIMENTO"),
                              fcbx::U("CANCELAMENTO DE BAIXA DE TÍTULO"),
                              linha->second.Sign() > 0 ? QStringLiteral("D") : QStringLiteral("C"),
                              linha->second.Abs(), chaveBaixa);
    }

    const fcbx::TDadosTitulo t = fcbx::LeTitulo(titulo);
    const TKxDecimal recebido = fcbx::NaoNegativo(t.Liquidado - liquido);
    const TKxDecimal brutoRecebido = fcbx::NaoNegativo(t.BrutoLiquidado - bruto);
    fcbx::Edita(titulo);
    fcbx::SetaValor(titulo, "VALORRECEBIDO", recebido);
    fcbx::SetaValor(titulo, "VALORBRUTORECEBIDO", brutoRecebido);
    titulo->FieldByName(QStringLiteral("DTLIQUIDACAO"))->Clear();
    if (TKxField* f = titulo->FindField(QStringLiteral("DTBASEPAGAMENTOCOMISSAO")))
        f->Clear();

    if (tipoDocBaixa == 180)
        LiberaChequeTerceiro(chaveBaixa);
    fcbx::Posta(baixa);
    baixa->ApplyChanges();

    const QString texto = fcbx::U("BAIXA TÍTULO CANCELADA");
    fcbx::AlteraSituacao(c, titulo, chaveTitulo, recebido.Sign() > 0 ? SitCRecBaixaParcial : SitCRecAberto, texto);
    fcbx::GravaOcorrencia(c, chaveTitulo, SitCRecCancelado, texto);
    fcbx::GravaTitulo(titulo);
}

// --- the title's side

bool TfinCRec::EfetuaBaixa(bool geraMovimento, bool conciliado, TPedidoNota* notaDevolucao)
{
    TfinCRecDocBaixa* baixa = Baixa();
    baixa->SetTitulo(this);
    baixa->SetCodCliFor(CodCliFor());
    return baixa->Efetua(geraMovimento, conciliado, notaDevolucao);
}

void TfinCRec::GravaLinkBaixa(qint64 baixa)
{
    kxsql::TTransacaoPropria transacao(Connection());
    titulo::GravaLinkBaixa(Connection(), titulo::Receber, fcbx::Inteiro(GetValidQry(), "PK_CREC"), baixa);
    transacao.Commit();
}

void TfinCRec::GeraMovCtaCorr(int origemDoc, qint64 baixa, int diasCredito, int diaPagtoOperadora,
                              const QString& descricao, qint64 titulo, const TKxDecimal& valor, int situacao)
{
    Baixa()->SetTitulo(this);
    Baixa()->GeraMovCtaCorr(origemDoc, baixa, diasCredito, diaPagtoOperadora, descricao, titulo, valor, situacao);
}
