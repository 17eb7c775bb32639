#include "nfseretorno.h"

#include "nfseabrasfdao.h"
#include "nfseresposta.h"
#include "nfseservico.h"

#include "comissoeshandle.h"
#include "empresa.h"
#include "empresahandle.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

const QString TNFSeRetorno::MsgAguarde =
    QStringLiteral("Motivo: RPS ainda não pocessada, aguarde alguns instantes e tente o retorno novamente.");
const QString TNFSeRetorno::MsgVazio = QStringLiteral("XML de retorno vazio.");
const QString TNFSeRetorno::MsgAvisoErro =
    QStringLiteral("Atenção, houve erro no retorno da RPS, verifique os logs na tela ao fim do processo. ");

namespace nfseretorno {

const QString kTraco(64, QLatin1Char('-'));
const QString kFila = QStringLiteral("L20-Lote de R.P.S na fila de processamento. (Lote de R.P.S na fila de "
                                     "processamento. Tente novamente mais tarde.)");

} // namespace nfseretorno

const TNFSeRetorno::TRegra* TNFSeRetorno::RegraDa(int ibge)
{
    static const TRegra regras[] = {
        {4208203, false, rpVazio, true, false, false, false},       // Itajaí
        {3301702, false, rpVazio, true, false, false, false},       // Duque de Caxias
        {4104808, false, rpVazio, true, false, false, false},       // Cascavel
        {3304557, false, rpVazio, true, false, false, false},       // Rio de Janeiro
        {3529401, false, rpMaua, true, false, false, false},        // Mauá
        {3547809, false, rpMaua, true, false, false, false},        // Santo André
        {3518800, false, rpMaua, true, false, false, false},        // Guarulhos
        {3550308, false, rpMaua, false, true, false, false},        // São Paulo
        {3509502, false, rpMaua, false, true, false, false},        // Campinas
        {1501402, false, rpMaua, false, true, false, false},        // Belém
        {5300108, false, rpMaua, false, true, false, false},        // Brasília
        {4101804, false, rpAraucaria, true, false, true, false},    // Araucária
        {4115200, false, rpAraucaria, true, false, true, false},    // Maringá
        {3513504, false, rpAraucaria, true, false, true, false},    // Cubatão
        {3551009, true, rpSaoVicente, true, false, false, false},   // São Vicente
        {2304400, true, rpSaoVicente, false, false, false, true},   // Fortaleza
    };
    for (const TRegra& r : regras) {
        if (r.ibge == ibge)
            return &r;
    }
    return nullptr;
}

TNFSeRetorno::TNFSeRetorno(int ibge, TLog log, TLog logErro, TLog aviso)
    : m_ibge(ibge), m_log(std::move(log)), m_logErro(std::move(logErro)), m_aviso(std::move(aviso))
{
}

QDate TNFSeRetorno::DataDoTexto(const QString& texto)
{
    bool anoOk = false, mesOk = false, diaOk = false;
    const int ano = texto.mid(0, 4).toInt(&anoOk);
    const int mes = texto.mid(5, 2).toInt(&mesOk);
    const int dia = texto.mid(8, 2).toInt(&diaOk);
    return anoOk && mesOk && diaOk ? QDate(ano, mes, dia) : QDate();
}

QDate TNFSeRetorno::LeData(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.size() >= 10 && t.at(2) == QLatin1Char('/') && t.at(5) == QLatin1Char('/'))
        return QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    if (t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-'))
        return DataDoTexto(t);
    return {};
}

bool TNFSeRetorno::ContemAposInicio(const QString& texto, const QString& trecho)
{
    return texto.indexOf(trecho) > 0;
}

bool TNFSeRetorno::LeCidade(int ibge)
{
    return ibge != 3170206 && RegraDa(ibge);
}

TNFSeRetorno::TResultado TNFSeRetorno::Consulta(const TNFSeServico& servico, const TLinha& linha)
{
    if (!LeCidade(m_ibge))
        return rrNada;
    TNFSeResposta resposta;
    try {
        resposta = servico.ConsultaLote(linha.Protocolo);
    } catch (const EKxError& erro) {
        if (erro.Message() != MsgVazio)
            throw;
        m_log(QStringLiteral("Analisando retorno..."));
        servico.GravaLog(linha.Numero + QStringLiteral("-consulta"), linha.Protocolo.toUtf8(), QByteArray());
        return LeRetorno(linha, TNFSeResposta(), true);
    }
    servico.GravaLog(linha.Numero + QStringLiteral("-consulta"), linha.Protocolo.toUtf8(), resposta.Xml);
    m_log(QStringLiteral("Analisando retorno..."));
    return LeRetorno(linha, resposta);
}

TNFSeRetorno::TResultado TNFSeRetorno::LeRetorno(const TLinha& linha, const QByteArray& resposta)
{
    if (!LeCidade(m_ibge))
        return rrNada;
    TNFSeResposta lida;
    try {
        lida = TNFSeResposta::Le(resposta);
    } catch (const EKxError& erro) {
        if (erro.Message() != MsgVazio)
            throw;
        return LeRetorno(linha, TNFSeResposta(), true);
    }
    return LeRetorno(linha, lida);
}

TNFSeRetorno::TResultado TNFSeRetorno::LeRetorno(const TLinha& linha, const TNFSeResposta& resposta, bool vazio)
{
    using namespace nfseretorno;
    const TRegra* regra = RegraDa(m_ibge);
    if (m_ibge == 3170206 || !regra)
        return rrNada;

    // Status 2: a message; status 1: neither a message nor a note yet.
    const QString mensagem = vazio ? MsgVazio : resposta.Mensagem();
    const bool recusada = vazio || !resposta.Mensagens.isEmpty();
    const bool emProcessamento = !recusada && resposta.Notas.isEmpty();
    TResultado resultado = rrNada;

    if (emProcessamento) {
        m_logErro(kTraco);
        m_logErro(QStringLiteral("Em Processamento."));
        resultado = rrEmProcessamento;
    } else if (recusada) {
        m_logErro(kTraco);
        m_logErro(regra->zero ? QStringLiteral("ERR0") : QStringLiteral("ERRO"));
        bool pendente = mensagem == MsgVazio;
        switch (regra->pendente) {
        case rpVazio:
            break;
        case rpMaua:
            pendente = pendente || ContemAposInicio(mensagem, QStringLiteral("não foi enviado para a nossa base de dados"));
            break;
        case rpAraucaria:
            pendente = pendente || mensagem == kFila;
            break;
        case rpSaoVicente:
            // An empty answer tells nothing of the lote: the note is kept.
            m_logErro(QStringLiteral("Motivo: ") + mensagem);
            if (ContemAposInicio(mensagem, QStringLiteral("-Esse RPS não foi enviado para a nossa base de dado"))) {
                m_logErro(QStringLiteral("Tente o retorno dentro de alguns instantes"));
                pendente = true;
            }
            break;
        }
        if (regra->pendente != rpSaoVicente)
            m_logErro(pendente ? MsgAguarde : mensagem);
        resultado = rrRecusada;
        if (!pendente && regra->apaga) {
            Libera(linha);
            resultado = rrLiberada;
        }
        if (regra->aviso)
            m_aviso(MsgAvisoErro);
    }

    // Whatever the status: the note issued from the lote.
    const bool umaNota = regra->primeiraNota ? !resposta.Notas.isEmpty() : resposta.Notas.size() == 1;
    if (!vazio && umaNota && !resposta.Notas.first().Numero.isEmpty()) {
        const TNFSeResposta::TNota& nota = resposta.Notas.first();
        m_logErro(kTraco);
        QDate emissao;
        if (regra->primeiraNota) {
            emissao = LeData(nota.Competencia);
            if (!emissao.isValid())
                emissao = LeData(nota.DataEmissao);
        } else {
            emissao = DataDoTexto(nota.DataEmissao);
        }
        if (!emissao.isValid())
            throw EKxError(QStringLiteral("-A data de emissão da NFS-e %1 não é uma data válida: \"%2\".")
                               .arg(nota.Numero, regra->primeiraNota ? nota.Competencia : nota.DataEmissao));
        Grava(linha, nota.Numero, nota.CodigoVerificacao, emissao, nota.Xml);
        m_logErro(QStringLiteral("RPS processada com sucesso...."));
        m_logErro(QStringLiteral("NFS-e Número: ") + nota.Numero);
        resultado = rrEmitida;
    }
    return resultado;
}

void TNFSeRetorno::Libera(const TLinha& linha)
{
    TKxConnection* c = GetDefaultConnection();
    TKxTransacao transacao(c);
    // A row another workstation meanwhile filled with the city's number stays.
    const TSqlComando libera = TNFSeAbrasfDao::SqlLiberaEnvio(linha.PkNotaEletronica);
    kxsql::Exec(c, libera.Sql, libera.Params);
    transacao.Commit();
}

void TNFSeRetorno::Grava(const TLinha& linha, const QString& numero, const QString& codigo, const QDate& emissao,
                         const QByteArray& xml)
{
    TKxConnection* c = GetDefaultConnection();
    TKxTransacao transacao(c);
    const TSqlComando travado = TNFSeAbrasfDao::SqlNumeroTravado(linha.PkNotaEletronica);
    const auto atual = kxsql::Select(c, travado.Sql, travado.Params);
    if (atual.isEmpty())
        throw EKxError(QStringLiteral("-O registro de envio da Nota/Rps %1 não existe mais; a NFS-e %2 não foi gravada.")
                           .arg(linha.Numero, numero));
    const bool jaGravada = !kxsql::Text(atual.first().value(0)).trimmed().isEmpty();
    // A note read again keeps the commissions made the first time.
    if (RegraDa(m_ibge)->comissoes && !jaGravada)
        GeraComissoes(linha.PedidoNota, linha.DataEmissao);
    const TSqlComando grava = TNFSeAbrasfDao::SqlGravaRetorno(
        linha.PkNotaEletronica, RunTimeSession()->GetERPInfo()->IdCooperador, numero.left(20), codigo.left(20), emissao);
    kxsql::Exec(c, grava.Sql, grava.Params);
    const TSqlComando nota = TNFSeAbrasfDao::SqlGravaXmlNota(linha.PedidoNota, xml);
    kxsql::Exec(c, nota.Sql, nota.Params);
    transacao.Commit();
}

void TNFSeRetorno::GeraComissoes(int pedidoNota, const QDate& emissao)
{
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    // Read afresh: another workstation may have changed the preference.
    TPrefComercial preferencias;
    if (!preferencias.LoadByPk(TEmpresaHandle::GetPreferencia(empresa)) || preferencias.IsEmpty()
        || preferencias.GetFieldAsString(TPrefComercial::GeraComissaoAuto).trimmed() != QLatin1String("1"))
        return;
    TComissoesHandle comissoes;
    comissoes.SetEmpresa(empresa);
    comissoes.SetPedidoNota(pedidoNota);
    comissoes.GeraComissoes(0, 0, emissao, emissao);
    comissoes.Grava();
}
