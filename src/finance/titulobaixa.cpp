#include "titulobaixa.h"

#include "fincampos.h"
#include "finconexaopadrao.h"
#include "findatas.h"
#include "fininstantaneo.h"
#include "finmovctacorr.h"
#include "finrateiomovimento.h"
#include "finretry.h"
#include "fintravatitulo.h"
#include "tipodocdao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"

#include <optional>

namespace titulobaixa {

using fincampos::U;

const TLadoBaixa Receber{
    "Valor Recebido",
    "Valor Recebido",
    "Recebimento",
    "Receber",
    "Recebto.",
    {40, 170, 190, 0},
    "Baixa permitida somente em \"Espécie\", \"Compensação de Títulos\" ou \"Saldo de Antecipação\".",
    "\"Descrição do Acréscimo\" é obrigatório quando o valor de \"Outros Acréscimos\" está preenchido!",
    -1,
    "C",
    true};

const TLadoBaixa Pagar{
    "Valor Pago",
    "valor pago",
    "Pagamento",
    "Pagar",
    "Pagto.",
    {40, 170, 0, 0},
    "Baixa permitida somente em \"Espécie\" ou \"Compensação de Títulos\"",
    "\"Descrição do Acrescimo\" é obrigatório quando o valor de \"Outros Acrescimos\" está preenchido!",
    141,
    "D",
    false};

TKxDecimal Zero()
{
    return TKxDecimal(0, 4);
}

TKxDecimal Decimal(const QVariant& valor)
{
    return fincampos::Decimal(valor, Zero());
}

TKxDecimal Valor(TKxDataSet* ds, const char* campo)
{
    return fincampos::Valor(ds, campo, Zero());
}

TFormaBaixa LeForma(TKxConnection* c, int tipoDoc)
{
    const TSqlComando comando = TTipoDocDAO::SqlTipoDoc(tipoDoc);
    const auto tipos = kxsql::Select(c, comando.Sql, comando.Params);
    TFormaBaixa forma;
    if (tipos.isEmpty())
        return forma;
    forma.GeraMovimento = kxsql::Text(tipos[0][8]).trimmed() == QLatin1String("1");
    forma.DiaPagtoOperadora = tipos[0][6].toInt();
    forma.DiasCredito = tipos[0][7].toInt();
    return forma;
}

} // namespace titulobaixa

titulo::TValoresBaixa TTituloBaixa::Valores()
{
    return titulo::LeBaixa(m_lado, GetValidQry());
}

TKxDecimal TTituloBaixa::TotalAcrescimos()
{
    return Valores().TotalAcrescimos();
}

TKxDecimal TTituloBaixa::TotalDeducoes()
{
    return Valores().TotalDeducoes();
}

TKxDecimal TTituloBaixa::ValorLiquido()
{
    return Valores().ValorLiquido();
}

TKxDecimal TTituloBaixa::ValorBruto()
{
    return Valores().Bruto;
}

titulo::TValoresTitulo TTituloBaixa::ValoresTitulo()
{
    return titulo::LeTitulo(m_lado, fintravatitulo::DadosTitulo(m_titulo), TKxDecimal(0, 4));
}

int TTituloBaixa::TipoBaixa()
{
    const titulo::TValoresBaixa baixa = Valores();
    // The renegotiation's kind needs no title.
    if (baixa.Numero == QLatin1String("RENEGOCIADO"))
        return CodigoSituacao(TSituacaoTitulo::Renegociado);
    return CodigoSituacao(titulo::TipoBaixa(baixa, ValoresTitulo().Saldo()));
}

bool TTituloBaixa::VerificaUsuario(qint64 usuario)
{
    const auto linhas = kxsql::Select(Connection(),
                                      QStringLiteral("SELECT 1 FROM WFCOOPERADOR WHERE PK_COOPERADOR = :K"),
                                      {{"K", usuario}});
    if (linhas.isEmpty())
        throw EKxError(fincampos::U("-Usuário ID [") + QString::number(usuario) +
                       fincampos::U("] inexistente na tabela de Usuários [\"WFCOOPERADOR\"]"));
    return true;
}

QDate TTituloBaixa::DataOperadora(const QDate& data, int diaPagtoOperadora, int diasCredito)
{
    return TFinDatas::DataOperadora(data, diaPagtoOperadora, diasCredito);
}

void TTituloBaixa::ValidField(const QString& fieldName, bool allFields)
{
    try {
        ValidaCampos(fieldName, allFields);
    } catch (const EKxError& e) {
        throw EKxError(fincampos::U("-Erro na validação das informações !\r\n>> ") + e.Message());
    }
}

namespace {

void SetaValor(TKxDataSet* ds, const char* campo, const std::optional<TKxDecimal>& valor)
{
    if (valor)
        ds->FieldByName(QString::fromLatin1(campo))->SetAsBCD(*valor);
}

void SetaTexto(TKxDataSet* ds, const char* campo, const QString& texto)
{
    if (!texto.isEmpty())
        ds->FieldByName(QString::fromLatin1(campo))->SetAsString(texto);
}

} // namespace

void TTituloBaixa::Lanca(const titulo::TLancamento& lancamento)
{
    Insert();
    TKxDataSet* b = DataSet();
    const auto campo = [b](const char* nome) { return b->FieldByName(QString::fromLatin1(nome)); };
    campo(m_lado.BaixaValor)->SetAsBCD(lancamento.ValorDocto);
    if (lancamento.DtOcorrencia.isValid())
        campo("DTOCORRENCIA")->SetAsDateTime(lancamento.DtOcorrencia);
    campo(m_lado.BaixaData)->SetAsDate(lancamento.Data);
    if (lancamento.DtEmissaoDocto.isValid())
        campo("DTEMISSAODOCTO")->SetAsDate(lancamento.DtEmissaoDocto);
    SetaValor(b, "VALORDESCONTO", lancamento.Desconto);
    SetaValor(b, "VALORABATIMENTO", lancamento.Abatimento);
    SetaValor(b, "VALOROUTRASDEDUC", lancamento.OutrasDeducoes);
    SetaTexto(b, "DESCRICAODEDUC", lancamento.DescricaoDeducoes);
    SetaValor(b, m_lado.BaixaJuros, lancamento.Juros);
    SetaValor(b, m_lado.BaixaMulta, lancamento.Multa);
    SetaValor(b, "VALOROUTROSACRES", lancamento.OutrosAcrescimos);
    SetaTexto(b, "DESCRICAOACRES", lancamento.DescricaoAcrescimos);
    campo("FK_TIPODOC")->SetAsInteger(lancamento.TipoDoc);
    campo(m_lado.BaixaNumero)->SetAsString(lancamento.NumDocto);
    if (lancamento.ContaCorrente) {
        campo("FK_CONTACORRENTE")->SetAsLargeInt(*lancamento.ContaCorrente);
    } else if (lancamento.ContaDoTitulo && m_titulo) {
        // The write-off's checks want an account: the title's, when it has one.
        TKxField* conta = m_titulo->DataSet()->FindField(QStringLiteral("FK_CONTACORRENTE"));
        if (conta && !conta->IsNull())
            campo("FK_CONTACORRENTE")->SetAsLargeInt(conta->AsLargeInt());
    }
    if (lancamento.Usuario)
        campo("FK_USUARIOS")->SetAsLargeInt(*lancamento.Usuario);
    if (lancamento.Observacao)
        campo("OBSERVACAO")->SetAsString(*lancamento.Observacao);
    if (!lancamento.Confere) {
        b->Post();
        return;
    }
    // A write-off its checks refuse is not posted: the title's amounts would
    // otherwise move on a row that was never valid.
    if (!Save()) {
        const QString erros = ErrorText();
        if (b->State() != dsBrowse)
            b->Cancel();
        throw EBaixaRecusada(erros);
    }
}

// --- the checks both sides make

void TTituloBaixa::ValidaContaForma(TKxDataSet* ds, const titulo::TChecaCampo& checa)
{
    using fincampos::U;
    if (checa("FK_CONTACORRENTE") && fincampos::Texto(ds, "FK_CONTACORRENTE").isEmpty())
        AddError(U("Obrigatório informar o Campo \"Conta Corrente\" !"), QStringLiteral("FK_CONTACORRENTE"));
    if (checa("FK_TIPODOC") && fincampos::Texto(ds, "FK_TIPODOC").isEmpty())
        AddError(U("Obrigatório informar o Campo \"Forma Pagamento\" !"), QStringLiteral("FK_TIPODOC"));
}

void TTituloBaixa::ValidaValores(TKxDataSet* ds, const titulo::TChecaCampo& checa, bool allFields,
                                 const TKxDecimal& saldo)
{
    using fincampos::U;
    using titulobaixa::Valor;
    const titulobaixa::TLadoBaixa& lado = m_ladoBaixa;
    const QString campoValor = QString::fromLatin1(m_lado.BaixaValor);
    const QString limite = U(" não pode ser superior ao ") + U(lado.Limite) + QLatin1String("!");
    const TKxDecimal valor = Valor(ds, m_lado.BaixaValor);
    if (checa(m_lado.BaixaValor)) {
        // A value of 0,00 that only carries other additions (the excess of a
        // cheque passed on or received) stands, and asks nothing.
        const bool soAcrescimos = valor.IsZero() && Valor(ds, "VALOROUTROSACRES").Sign() > 0;
        if (valor.Sign() <= 0) {
            if (!soAcrescimos)
                AddError(QLatin1String("\"") + U(lado.Rotulo) + U("\" deve ser maior que zero!"), campoValor);
        } else if (valor >= saldo + saldo && fincampos::Inteiro(ds, "FK_TIPODOC") != lado.FormaSemPergunta) {
            const QString operacao = U(lado.Operacao);
            const QString pergunta = U("Valor de ") + operacao + U(" é muito superior ao Saldo do Título à ") +
                                     U(lado.Titulo) +
                                     U("!\r\nCONFIRMA REALIZAÇÃO DESTE VALOR PARA BAIXA ?\r\n\r\nSaldo à ") +
                                     U(lado.Titulo) + QLatin1String(":   ") + saldo.Rescaled(2).ToString() +
                                     QLatin1String("\r\n") + U("Valor do ") + U(lado.Abreviado) +
                                     QLatin1String(": ") + valor.Rescaled(2).ToString() + QLatin1String("\r\n");
            if (Pergunta(pergunta) != IDYES) {
                AddError(U("Baixa ainda não realizada. O Valor de ") + operacao + U(" poderá ser corrigido."),
                         campoValor);
                throw EKxError(QStringLiteral("Operation aborted"));
            }
        }
    }
    const struct {
        const char* campo;
        const char* rotulo;
    } limites[] = {
        {"VALORDESCONTO", "\"Valor Desconto\""},
        {"VALORABATIMENTO", "\"Valor Abatimento\""},
        {"VALOROUTRASDEDUC", "\"Valor Outras Deduçõies\""},
        {"VALORADIANTAMENTO", "\"Valor Adiantamento\""},
    };
    for (const auto& l : limites) {
        if (checa(l.campo) && Valor(ds, l.campo) > valor)
            AddError(U(l.rotulo) + limite, QString::fromLatin1(l.campo));
    }
    if (allFields) {
        const TKxDecimal liquido = ValorLiquido();
        const int forma = int(fincampos::Inteiro(ds, "FK_TIPODOC"));
        if (TotalDeducoes() > valor)
            AddError(U("\"O total de deduções\"") + limite, QString());
        bool semLiquido = false;
        for (int f : lado.FormasSemLiquido)
            semLiquido = semLiquido || (f != 0 && f == forma);
        if (liquido.IsZero() && !semLiquido)
            AddError(U(lado.MsgSemLiquido), QStringLiteral("FK_TIPODOC"));
        if (liquido.Sign() < 0)
            AddError(U("O valor do \"") + U(lado.Operacao) + U(" Líquido\" não pode ser negativo !"), campoValor);
    }
    if (checa("DESCRICAODEDUC") && !Valor(ds, "VALOROUTRASDEDUC").IsZero() &&
        fincampos::Texto(ds, "DESCRICAODEDUC").isEmpty())
        AddError(U("\"Descrição da Dedução\" é obrigatória quanto o valor de \"Outras Deduções\" está "
                   "preenchido!"),
                 QStringLiteral("DESCRICAODEDUC"));
    if (checa("DESCRICAOACRES") && !Valor(ds, "VALOROUTROSACRES").IsZero() &&
        fincampos::Texto(ds, "DESCRICAOACRES").isEmpty())
        AddError(U(lado.MsgDescricaoAcrescimo), QStringLiteral("DESCRICAOACRES"));
    if (checa(m_lado.BaixaNumero) && fincampos::Inteiro(ds, "FK_TIPODOC") == 20 &&
        !fincampos::Texto(ds, m_lado.BaixaNumero).isEmpty() && !fincampos::Data(ds, "DTEMISSAODOCTO").isValid())
        ds->FieldByName(QStringLiteral("DTEMISSAODOCTO"))->SetAsDate(fincampos::Data(ds, m_lado.BaixaData));
}

// --- posting

void TTituloBaixa::PostaBaixa(TKxDataSet* baixa, int situacao, qint64 contaTitulo, qint64 chaveTitulo,
                              qint64 chaveBaixa)
{
    baixa->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(situacao);
    baixa->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsLargeInt(fincampos::UsuarioLogado());
    if (fincampos::Inteiro(baixa, "FK_CONTACORRENTE") == 0) {
        if (contaTitulo == 0)
            throw EKxError(fincampos::U("-Título lançado sem \"Conta Corrente\" !\r\nSelecione o título "
                                        "individualmente e informe a conta corrente para \"Baixa\" !"));
        baixa->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsLargeInt(contaTitulo);
    }
    fincampos::Posta(baixa);
    baixa->ApplyChanges();
    titulo::GravaLinkBaixa(Connection(), m_lado, chaveTitulo, chaveBaixa);
}

void TTituloBaixa::Desfaz(kxsql::TTransacaoPropria& transacao, std::optional<TfinInstantaneo>& antesTitulo,
                          std::optional<TfinInstantaneo>& antesBaixa)
{
    transacao.Rollback();
    if (antesBaixa)
        antesBaixa->Restaura();
    if (antesTitulo)
        antesTitulo->Restaura();
}

// --- bank movement

void TTituloBaixa::GravaMovimento(const titulobaixa::TMovimentoBaixa& movimento)
{
    using fincampos::Texto;
    using fincampos::U;
    TKxConnection* c = Connection();
    try {
        TKxDataSet* ds = GetValidQry();
        TKxDataSet* dadosTitulo = fintravatitulo::DadosTitulo(m_titulo);
        const qint64 conta = fincampos::Inteiro(ds, "FK_CONTACORRENTE");
        if (conta == 0)
            throw EKxError(U("-Obrigatório informar \"Conta Corrente\" p/ efetivação do lançamento !"));
        if (movimento.Valor.Sign() <= 0)
            return;
        const QDate data = fincampos::Data(ds, m_lado.BaixaData);
        if (!data.isValid())
            throw EKxError(U("-Data de ") + U(m_ladoBaixa.Operacao) + U(" inválida!"));
        TFinRetry::Executa(c, [&] {
            const QVariant empresa = EmpresaMovimento(c, conta);
            std::optional<TfinConexaoPadrao> padrao(std::in_place, c);
            auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
            padrao.reset();
            mov->Insert();
            TKxDataSet* m = mov->DataSet();
            const auto seta = [m](const char* campo, const QVariant& v) {
                if (!v.isNull())
                    m->FieldByName(QString::fromLatin1(campo))->SetValue(v);
            };
            seta("FK_EMPRESAS", empresa);
            seta("FK_CONTACORRENTE", conta);
            seta("FK_ORIGEMDOC", movimento.OrigemDoc);
            seta("FK_ORIGEMDOCID", movimento.Baixa);
            seta("FK_SITUACAO", movimento.Situacao);
            if (m_ladoBaixa.MarcaConciliacao && movimento.Situacao == SitMovConciliado) {
                seta("DTCONCILIACAO", data);
                seta("CONCILIADO", QStringLiteral("1"));
            }
            seta("DESCRICAO", movimento.Descricao);
            const QString indice = Texto(dadosTitulo, "FK_INDICE");
            seta("FK_INDICE", indice.isEmpty() ? QVariant() : QVariant(indice));
            seta("FK_TIPODOC", fincampos::Inteiro(ds, "FK_TIPODOC"));
            seta("NUMDOCTO", Texto(dadosTitulo, "NUMDOCTO"));
            seta("FK_CLIFOR", fincampos::Inteiro(dadosTitulo, "FK_CLIFOR"));
            seta("NUMDOCTOORIGEM", Texto(ds, m_lado.BaixaNumero));
            seta("DTMOVTO", DataOperadora(data, movimento.DiaPagtoOperadora, movimento.DiasCredito));
            m->FieldByName(QStringLiteral("VALORMOVTO"))->SetAsBCD(movimento.Valor);
            seta("TIPOMOVTO", QString::fromLatin1(m_ladoBaixa.TipoMovto));
            seta("DTOCORRENCIA", movimento.Ocorrencia.isValid() ? movimento.Ocorrencia
                                                                 : fincampos::AgoraServidor(c).date());
            seta("FK_USUARIOS", fincampos::Inteiro(ds, "FK_USUARIOS"));
            const QString distribuicao = Texto(dadosTitulo, "DISTRIBUICAOLUCROS");
            if (!distribuicao.isEmpty())
                seta("DISTRIBUICAOLUCROS", distribuicao);
            if (!mov->Save())
                throw EKxError(QLatin1String("-") + mov->ErrorText());
            const qint64 chaveMov = mov->DataSet()->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsLargeInt();
            mov->Commit();

            // The title's apportionment in the movement's proportion, in
            // cents, the remainder on the last row, so that the rows of a
            // title apportioned whole add up to the movement.
            const TKxDecimal parcela = titulobaixa::Valor(dadosTitulo, "VALORPARCELA");
            const auto rateios =
                kxsql::Select(c,
                              QStringLiteral("SELECT FK_CENTROCUSTO, FK_APROPFINAN, VALORRATEIO FROM %1 "
                                             "WHERE %2 = :T ORDER BY %3")
                                  .arg(QLatin1String(m_lado.Rateio), QLatin1String(m_lado.ColunaTitulo),
                                       QLatin1String(m_lado.ChaveRateio)),
                              {{"T", movimento.Titulo}});
            finrateiomovimento::Grava(c, chaveMov, movimento.Valor, parcela, rateios);
        });
    } catch (const EKxError& e) {
        throw EKxError(U("-Erro na transferência de informações para movimentação em conta corrente !\r\n>> ") +
                       e.Message());
    }
}
