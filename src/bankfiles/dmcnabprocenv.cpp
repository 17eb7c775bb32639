#include "dmcnabprocenv.h"

#include "colunasretorno.h"

#include "baixacrechandle.h"
#include "fincnabdef.h"
#include "fincrec.h"
#include "finpreferencia.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"
#include "empresa.h"
#include "erpinfo.h"

#include <QRegularExpression>
#include <QSet>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace cnabenv {

// The columns read of VIEW_TITULOSCNAB, in this order.
const char* const kColunas[] = {
    "PK_CREC", "FK_EMPRESAS", "FK_SITUACAO", "FK_CONTACORRENTE", "TITULO_TIPOCOBRANCA", "TITULO_VENCIMENTO",
    "TITULO_EMISSAO", "TITULO_VALOR", "TITULO_DESCONTO", "TITULO_ABATIMENTO", "TITULO_DESCONTO_DATA_LIMITE",
    "TITULO_DESCONTO_DIARIO", "TITULO_NUMERO_DOC", "TITULO_NUMERONFE", "TITULO_REFERENCIA", "TITULO_NUMERO_NO_BANCO",
    "TITULO_MORA_DATA_INICIO", "TITULO_JUROS_PERC", "TITULO_JUROS_DATA_INICIO", "TITULO_INSTRUCAO_1",
    "TITULO_INSTRUCAO_2", "DIASPROTESTO", "COD_BANCO", "CONVENIO", "SACADO_NOME", "SACADO_INSCRICAO",
    "SACADO_INSCRICAO_TIPO", "SACADO_FONE", "SACADO_EMAIL", "SACADO_END_LOGRADOURO", "SACADO_END_NUMERO",
    "SACADO_END_COMPLEMENTO", "SACADO_END_BAIRRO", "SACADO_END_CIDADE", "SACADO_END_ESTADO",
    "SACADO_END_CEP_COMPLETO", "SACADO_CTA_CORRENTE_BANCO", "SACADO_CTA_CORRENTE_AGENCIA",
    "SACADO_CTA_CORRENTE_AGENCIA_DI", "SACADO_CTA_CORRENTE", "SACADO_CTA_CORRENTE_DIG",
};

const QHash<QString, int>& Indices()
{
    static const QHash<QString, int> indices = [] {
        QHash<QString, int> h;
        int i = 0;
        for (const char* c : kColunas)
            h.insert(QString::fromLatin1(c), i++);
        return h;
    }();
    return indices;
}

QString Digitos(const QString& texto, const char* rotina)
{
    for (const QChar c : texto)
        if (!c.isDigit() || c.unicode() > 127)
            throw EKxError(QStringLiteral("-O valor \"%1\" não é numérico e não serve ao dígito %2 do nosso número.")
                               .arg(texto, QLatin1String(rotina)));
    return texto;
}

// Weights 2, 3, ..., maximo, 2, 3, ... from the right.
int SomaDaDireita(const QString& texto, int maximo)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += texto.at(i).digitValue() * peso;
        peso = peso == maximo ? 2 : peso + 1;
    }
    return soma;
}

bool SoDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

QString Zeros(qint64 n, int largura)
{
    return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0'));
}

// Padded with zeros on the left or cut keeping the first characters.
QString Ajusta(const QString& texto, int largura)
{
    return texto.size() >= largura ? texto.left(largura) : QString(largura - texto.size(), u'0') + texto;
}

qint64 Numero(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

const QString kSituacaoEnviado = QStringLiteral("ENVIO REALIZADO (CNAB)");
const QString kSituacaoAberto = QStringLiteral("PENDENTE/EM ABERTO");
const QString kSituacaoLiberado = QStringLiteral("TÍTULO LIBERADO AO BANCO");
const QString kSituacaoPendente = QStringLiteral("TÍTULO RETORNADO COMO PENDENTE");

}  // namespace cnabenv

using namespace cnabenv;

TdmCNABProcEnv::TdmCNABProcEnv(QObject* owner)
    : QObject(owner), m_conexao(GetDefaultConnection())
{
    setObjectName(QStringLiteral("dmCNABProcEnv"));
}

TdmCNABProcEnv::~TdmCNABProcEnv() = default;

QString TdmCNABProcEnv::CaminhoArquivo() const
{
    return m_formato.CaminhoArquivo();
}

bool TdmCNABProcEnv::UsaLotes(int nroBanco) const
{
    if (nroBanco == 33 || nroBanco == 356 || nroBanco == 422)
        return true;
    return nroBanco == 1 && m_formato.TamLinha == 240;
}

void TdmCNABProcEnv::AddLog(const QString& texto)
{
    m_log += texto + QStringLiteral("\r\n");
}

void TdmCNABProcEnv::SelecionaPerfil(qint64 perfil)
{
    const auto linhas = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT NROBANCO, FK_EDILAYOUTENVIO, CAMINHOARQUIVO, DEFINICOES, "
                                                     "FK_EDILAYOUTRETORNO, FK_TIPODOC, NUMBANCARIOCOMODOCTO "
                                                     "FROM FINCNABDEF WHERE PK_CNABDEF = :PERFIL"),
                                      {{QStringLiteral("PERFIL"), perfil}});
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Perfil de cobrança %1 não encontrado!").arg(perfil));
    Perfil = perfil;
    m_nroBanco = int(Numero(kxsql::Text(linhas[0][0])));
    m_layoutEnvio = kxsql::Key(linhas[0][1]);
    m_caminhoPerfil = kxsql::Text(linhas[0][2]);
    m_layoutRetorno = kxsql::Key(linhas[0][4]);
    m_tipoDoc = kxsql::Key(linhas[0][5]);
    m_numBancarioComoDocto = kxsql::Text(linhas[0][6]).trimmed() == QLatin1String("1");
    m_definicoes.clear();
    const QStringList defs = kxsql::Text(linhas[0][3]).split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                Qt::SkipEmptyParts);
    for (const QString& d : defs) {
        const qsizetype igual = d.indexOf(u'=');
        if (igual > 0)
            m_definicoes.insert(d.left(igual).trimmed().toUpper(), d.mid(igual + 1));
    }
}

QString TdmCNABProcEnv::Definicao(const QString& nome) const
{
    return m_definicoes.value(nome.toUpper());
}

QString TdmCNABProcEnv::Condicao(QVariantMap* params) const
{
    QString sql = FiltroVencimento ? QStringLiteral(" WHERE TITULO_VENCIMENTO BETWEEN :DE AND :ATE")
                                   : QStringLiteral(" WHERE TITULO_EMISSAO BETWEEN :DE AND :ATE");
    params->insert(QStringLiteral("DE"), DataInicial);
    params->insert(QStringLiteral("ATE"), DataFinal);
    if (!OutrasEmpresas) {
        sql += QStringLiteral(" AND FK_EMPRESAS = :EMPRESA");
        params->insert(QStringLiteral("EMPRESA"),
                       RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
    }
    sql += QStringLiteral(" AND TITULO_TIPOCOBRANCA = :TIPO"
                          " AND FK_CONTACORRENTE IN (SELECT LINK.FK_CONTACORRENTE FROM FINCNABDEFLINKCTACORR LINK"
                          " INNER JOIN ALLCONTACORRENTE CONTA ON (CONTA.PK_CONTACORRENTE = LINK.FK_CONTACORRENTE)"
                          " WHERE LINK.FK_CNABDEF = :PERFIL)");
    params->insert(QStringLiteral("TIPO"), m_tipoCobranca);
    params->insert(QStringLiteral("PERFIL"), Perfil);
    return sql;
}

QVector<TdmCNABProcEnv::TLinha> TdmCNABProcEnv::LeTitulos(bool soLiberados) const
{
    QStringList colunas;
    for (const char* c : kColunas)
        colunas << QString::fromLatin1(c);
    QVariantMap params;
    QString sql = QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM VIEW_TITULOSCNAB") + Condicao(&params);
    if (soLiberados)
        sql += QStringLiteral(" AND FK_SITUACAO = 2");
    sql += QStringLiteral(" ORDER BY TITULO_NUMERO_DOC, PK_CREC");
    QVector<TLinha> linhas = kxsql::Select(m_conexao, sql, params);
    // One row per title, however the view joins.
    QVector<TLinha> unicas;
    QSet<qint64> vistas;
    for (const TLinha& l : linhas)
        if (!vistas.contains(kxsql::Key(l[0]))) {
            vistas.insert(kxsql::Key(l[0]));
            unicas.push_back(l);
        }
    return unicas;
}

int TdmCNABProcEnv::SelecionaTitulos(const QString& tipoCobranca)
{
    if (Perfil == 0)
        throw EKxError(QStringLiteral("-Selecione o perfil de cobrança!"));
    const auto layout = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT EDILAYOUT FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :L"),
                                      {{QStringLiteral("L"), m_layoutEnvio}});
    if (layout.isEmpty())
        throw EKxError(QStringLiteral("-O perfil de cobrança não tem layout de envio!"));
    m_formato.CriaTabelasDefinicao();
    m_formato.SetDefinicao(kxsql::Text(layout[0][0]));
    m_formato.AplicaDefinicao();
    m_tipoCobranca = tipoCobranca;
    m_selecionados = LeTitulos(false);
    LeInstrucoes();
    return int(m_selecionados.size());
}

void TdmCNABProcEnv::LeInstrucoes()
{
    m_instrucoes.clear();
    QVariantMap params;
    const QString sql = QStringLiteral("SELECT CR.PK_CREC, CR.VALORMORAAPARTIR, CR.DTMORAAPARTIR, CR.NUMBANCARIO, "
                                       "CR.DIASPROTESTO, CR.FK_INSTRUCAOCOBBANCO1, CR.FK_INSTRUCAOCOBBANCO2 "
                                       "FROM FINCREC CR WHERE CR.PK_CREC IN (SELECT PK_CREC FROM VIEW_TITULOSCNAB")
                        + Condicao(&params) + QLatin1Char(')');
    for (const TLinha& l : kxsql::Select(m_conexao, sql, params)) {
        TInstrucaoTitulo i;
        if (l[1].canConvert<TKxDecimal>() && !KxIsNull(l[1]))
            i.ValorMoraApartir = l[1].value<TKxDecimal>();
        i.DtMoraApartir = l[2].toDate();
        i.NumBancario = kxsql::Text(l[3]);
        i.DiasProtesto = int(Numero(kxsql::Text(l[4])));
        i.Instrucao1 = kxsql::Key(l[5]);
        i.Instrucao2 = kxsql::Key(l[6]);
        m_instrucoes.insert(kxsql::Key(l[0]), i);
    }
    m_instrucoesLidas = m_instrucoes;
}

QVariant TdmCNABProcEnv::Titulo(int linha, const QString& coluna) const
{
    const int indice = Indices().value(coluna.toUpper(), -1);
    if (linha < 0 || linha >= m_selecionados.size() || indice < 0)
        return QVariant();
    return m_selecionados.at(linha).at(indice);
}

void TdmCNABProcEnv::SetInstrucao(qint64 chave, const TInstrucaoTitulo& instrucao)
{
    if (m_instrucoes.contains(chave))
        m_instrucoes.insert(chave, instrucao);
}

QString TdmCNABProcEnv::PastaDoPerfil(qint64 perfil) const
{
    const auto linhas = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT CAMINHOARQUIVO FROM FINCNABDEF WHERE PK_CNABDEF = :P"),
                                      {{QStringLiteral("P"), perfil}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

QHash<qint64, QString> TdmCNABProcEnv::DescricoesSituacao() const
{
    QHash<qint64, QString> situacoes;
    for (const TLinha& l : kxsql::Select(m_conexao, QStringLiteral("SELECT PK_SITUACAO, DESCRICAO FROM FINSITUACAO")))
        situacoes.insert(kxsql::Key(l[0]), kxsql::Text(l[1]));
    return situacoes;
}

QList<QPair<qint64, QString>> TdmCNABProcEnv::InstrucoesBanco() const
{
    QList<QPair<qint64, QString>> lista;
    const auto linhas = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT PK_INSTRUCAOCOBBANCO, DESCRICAO FROM FININSTRUCAOCOBBANCO "
                                                     "WHERE FK_BANCOS = :BANCO ORDER BY PK_INSTRUCAOCOBBANCO"),
                                      {{QStringLiteral("BANCO"), Zeros(m_nroBanco, 3)}});
    for (const TLinha& l : linhas)
        lista.append({kxsql::Key(l[0]), kxsql::Text(l[1])});
    return lista;
}

void TdmCNABProcEnv::GravaSelecao(const QList<qint64>& selecionados)
{
    const QSet<qint64> marcados(selecionados.cbegin(), selecionados.cend());
    TKxTransacao tx(m_conexao);
    for (const TLinha& t : m_selecionados) {
        const qint64 chave = kxsql::Key(V(t, "PK_CREC"));
        auto titulo = TEntidadeCustom::Create<TfinCRec>();
        if (!titulo->Load(chave))
            throw EKxError(QStringLiteral("-Título %1 não encontrado!").arg(chave));
        TKxDataSet* ds = titulo->DataSet();
        const TInstrucaoTitulo i = m_instrucoes.value(chave);
        if (!(i == m_instrucoesLidas.value(chave))) {
            if (ds->State() == dsBrowse)
                ds->Edit();
            ds->FieldByName(QStringLiteral("VALORMORAAPARTIR"))->SetAsBCD(i.ValorMoraApartir);
            if (i.DtMoraApartir.isValid())
                ds->FieldByName(QStringLiteral("DTMORAAPARTIR"))->SetAsDate(i.DtMoraApartir);
            else
                ds->FieldByName(QStringLiteral("DTMORAAPARTIR"))->Clear();
            ds->FieldByName(QStringLiteral("NUMBANCARIO"))->SetAsString(i.NumBancario);
            ds->FieldByName(QStringLiteral("DIASPROTESTO"))->SetAsInteger(i.DiasProtesto);
            for (const auto& [coluna, valor] : {std::pair{"FK_INSTRUCAOCOBBANCO1", i.Instrucao1},
                                                std::pair{"FK_INSTRUCAOCOBBANCO2", i.Instrucao2}}) {
                if (valor > 0)
                    ds->FieldByName(QString::fromLatin1(coluna))->SetAsLargeInt(valor);
                else
                    ds->FieldByName(QString::fromLatin1(coluna))->Clear();
            }
        }
        const int situacao = marcados.contains(chave) ? 2 : 1;
        if (ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() != situacao)
            titulo->AlteraSituacao(situacao, situacao == 2 ? kSituacaoLiberado : kSituacaoPendente, TKxDecimal());
        if (ds->State() != dsBrowse) {
            ds->Post();
            ds->ApplyChanges(false);
        }
    }
    tx.Commit();
    // The list follows what was saved; the writing reads it afresh anyway.
    const int situacao = Indices().value(QStringLiteral("FK_SITUACAO"));
    for (TLinha& t : m_selecionados)
        t[situacao] = marcados.contains(kxsql::Key(V(t, "PK_CREC"))) ? 2 : 1;
    m_instrucoesLidas = m_instrucoes;
}

QList<qint64> TdmCNABProcEnv::TitulosSelecionados() const
{
    QList<qint64> chaves;
    for (const TLinha& l : m_selecionados)
        chaves << kxsql::Key(l[0]);
    return chaves;
}

QVariant TdmCNABProcEnv::V(const TLinha& linha, const char* coluna) const
{
    return linha.at(Indices().value(QString::fromLatin1(coluna)));
}

QString TdmCNABProcEnv::T(const TLinha& linha, const char* coluna) const
{
    return kxsql::Text(V(linha, coluna));
}

// ---------------------------------------------------------------- writing

TKxColFormatList* TdmCNABProcEnv::Inicia(const QString& nome)
{
    TKxColFormatList* r = m_formato.Registro(nome);
    r->ResetConstantes();
    return r;
}

void TdmCNABProcEnv::Grava(const QString& nome)
{
    m_formato.GravaRegistro(nome);
}

void TdmCNABProcEnv::PreencheDefinicoes(TKxColFormatList* r)
{
    for (auto it = m_definicoes.cbegin(); it != m_definicoes.cend(); ++it)
        if (r->IndexOfCol(it.key()) >= 0)
            r->ColByName(it.key())->SetAsString(it.value());
}

void TdmCNABProcEnv::PreencheArquivo(TKxColFormatList* r, const QString& nome)
{
    r->ColByName(QStringLiteral("#ARQ_CODE_LINE"))->SetAsString(nome);
    r->ColByName(QStringLiteral("#ARQ_GRAVACAO_DATA"))->SetAsDateTime(m_dataServidor);
    r->ColByName(QStringLiteral("#ARQ_SEQUENCIA"))->SetAsInteger(SequenciaArquivo);
    r->ColByName(QStringLiteral("#ARQ_SEQUENCIA_REG"))->SetAsInteger(m_regArquivo);
    r->ColByName(QStringLiteral("#ARQ_GRAVACAO_HORA"))->SetAsDateTime(m_horaServidor);
    if (r->IndexOfCol(QStringLiteral("#EMPRESA_INSCRICAO_TIPO")) >= 0) {
        TKxColFormat* tipo = r->ColByName(QStringLiteral("#EMPRESA_INSCRICAO_TIPO"));
        if (tipo->AsString() == QLatin1String("J"))
            tipo->SetAsString(QStringLiteral("2"));
        else if (tipo->AsString() == QLatin1String("F"))
            tipo->SetAsString(QStringLiteral("1"));
    }
    r->ColByName(QStringLiteral("#EMPRESA_CONTA_COMPLEMENTAR"))->SetAsInteger(0);
    if (r->IndexOfCol(QStringLiteral("#EMPRESA_INSCRICAO")) >= 0) {
        TKxColFormat* inscricao = r->ColByName(QStringLiteral("#EMPRESA_INSCRICAO"));
        QString texto = inscricao->AsString();
        texto.remove(QRegularExpression(QStringLiteral("[#,\\-./]")));
        inscricao->SetAsString(texto.trimmed());
    }
}

void TdmCNABProcEnv::PreencheLote(TKxColFormatList* r)
{
    r->ColByName(QStringLiteral("#LOTE_QTD_REG"))->SetAsInteger(m_regLote);
    r->ColByName(QStringLiteral("#LOTE_SEQUENCIA_REG"))->SetAsInteger(m_seqLote);
}

void TdmCNABProcEnv::PreencheTotais(TKxColFormatList* r)
{
    r->ColByName(QStringLiteral("#ARQ_TITULOS_QTD_TOTAL"))->SetAsInteger(m_titulos);
    r->ColByName(QStringLiteral("#ARQ_TITULOS_VALOR_TOTAL"))->SetValue(QVariant::fromValue(m_total));
}

void TdmCNABProcEnv::PreencheTitulo(TKxColFormatList* r, const TLinha& t)
{
    const auto poe = [r](const char* macro, const QVariant& valor) {
        r->ColByName(QString::fromLatin1(macro))->SetValue(valor);
    };
    const auto texto = [r](const char* macro, const QString& valor) {
        r->ColByName(QString::fromLatin1(macro))->SetAsString(valor);
    };
    const int banco = int(Numero(T(t, "COD_BANCO")));
    poe("#TITULO_IDENTIFICADOR", kxsql::Key(V(t, "PK_CREC")));
    if (banco == 104)
        texto("#TITULO_NUMERO_NO_BANCO", T(t, "TITULO_NUMERO_NO_BANCO").chopped(
                                             qMin<qsizetype>(1, T(t, "TITULO_NUMERO_NO_BANCO").size())));
    else
        poe("#TITULO_NUMERO_NO_BANCO", V(t, "TITULO_NUMERO_NO_BANCO"));
    for (const char* c : {"TITULO_VENCIMENTO", "TITULO_EMISSAO", "TITULO_DESCONTO", "TITULO_ABATIMENTO",
                          "TITULO_DESCONTO_DATA_LIMITE", "TITULO_VALOR", "TITULO_MORA_DATA_INICIO",
                          "TITULO_JUROS_PERC", "TITULO_JUROS_DATA_INICIO"})
        r->ColByName(QLatin1Char('#') + QString::fromLatin1(c))->SetValue(V(t, c));
    texto("#TITULO_NUMERO_DOC", T(t, "TITULO_NUMERO_DOC"));
    QString nfe = T(t, "TITULO_NUMERONFE");
    if (nfe.isEmpty() && !T(t, "TITULO_REFERENCIA").isEmpty())
        nfe = T(t, "TITULO_REFERENCIA").mid(25, 9);
    texto("#TITULO_NUMERONFE", nfe);
    poe("#TTITULO_DESCONTO_DIARIO", V(t, "TITULO_DESCONTO_DIARIO"));
    texto("#TITULO_REFERENCIA", T(t, "TITULO_REFERENCIA"));

    const double valor = V(t, "TITULO_VALOR").canConvert<TKxDecimal>()
                             ? V(t, "TITULO_VALOR").value<TKxDecimal>().ToDouble()
                             : V(t, "TITULO_VALOR").toDouble();
    if (PercMoraDia > 0) {
        const double mora = std::round(valor * (PercMoraDia / 100.0) / 30.0 * 100.0) / 100.0;
        poe("#TITULO_MORA_DIA_ATRASO", QVariant::fromValue(TKxDecimal::FromDouble(mora, 2)));
    } else {
        texto("#TITULO_MORA_DIA_ATRASO", QString());
    }
    const double juros = V(t, "TITULO_JUROS_PERC").canConvert<TKxDecimal>()
                             ? V(t, "TITULO_JUROS_PERC").value<TKxDecimal>().ToDouble()
                             : V(t, "TITULO_JUROS_PERC").toDouble();
    poe("#TITULO_JUROS_VALOR", juros * valor / 100.0);
    const qint64 diasProtesto = Numero(T(t, "DIASPROTESTO"));
    if (diasProtesto >= 1) {
        poe("#TITULO_INSTRUCAO_1", Numero(Definicao(QStringLiteral("CODIGO_INSTRUCAO_PROTESTO"))));
        poe("#TITULO_INSTRUCAO_2", diasProtesto);
    } else {
        poe("#TITULO_INSTRUCAO_1", V(t, "TITULO_INSTRUCAO_1"));
        poe("#TITULO_INSTRUCAO_2", V(t, "TITULO_INSTRUCAO_2"));
    }
    poe("#TITULO_OCORRENCIA", 1);
    poe("#TITULO_ESPECIE", 99);
    PreencheNossoNumero(r, t);
}

void TdmCNABProcEnv::PreencheSacado(TKxColFormatList* r, const TLinha& t)
{
    const auto texto = [r](const char* macro, const QString& valor) {
        r->ColByName(QString::fromLatin1(macro))->SetAsString(valor);
    };
    for (const char* c : {"SACADO_CTA_CORRENTE_BANCO", "SACADO_CTA_CORRENTE_AGENCIA", "SACADO_CTA_CORRENTE_AGENCIA_DI",
                          "SACADO_CTA_CORRENTE", "SACADO_CTA_CORRENTE_DIG", "SACADO_NOME", "SACADO_INSCRICAO",
                          "SACADO_END_LOGRADOURO", "SACADO_END_COMPLEMENTO", "SACADO_END_BAIRRO", "SACADO_END_CIDADE",
                          "SACADO_END_ESTADO", "SACADO_EMAIL"})
        r->ColByName(QLatin1Char('#') + QString::fromLatin1(c))->SetAsString(T(t, c));
    if (KxIsNull(V(t, "SACADO_FONE"))) {
        texto("#SACADO_FONE_DDD", QString());
        texto("#SACADO_FONE", QString());
    } else {
        const QString fone = T(t, "SACADO_FONE");
        texto("#SACADO_FONE_DDD", fone.left(2));
        texto("#SACADO_FONE", fone.mid(2));
    }
    texto("#SACADO_INSCRICAO_TIPO", T(t, "SACADO_INSCRICAO_TIPO") == QLatin1String("J") ? QStringLiteral("2")
                                                                                          : QStringLiteral("1"));
    QString rua = T(t, "SACADO_END_LOGRADOURO").trimmed();
    const QString numero = T(t, "SACADO_END_NUMERO").trimmed();
    const QString complemento = T(t, "SACADO_END_COMPLEMENTO").trimmed();
    if (!numero.isEmpty()) {
        const qsizetype virgula = rua.indexOf(u',');
        if (virgula >= 0)
            rua = rua.left(virgula);
        rua += QStringLiteral(", ") + numero;
    }
    if (!complemento.isEmpty())
        rua += QStringLiteral(" - ") + complemento;
    texto("#SACADO_END_COMPLETO", rua);
    const QString cep = T(t, "SACADO_END_CEP_COMPLETO");
    const qsizetype traco = cep.indexOf(u'-');
    QString semTraco = cep;
    if (traco >= 0)
        semTraco.remove(traco, 1);
    texto("#SACADO_END_CEP_COMPLETO", semTraco);
    texto("#SACADO_END_CEP", traco >= 0 ? cep.left(traco) : cep.left(5));
    texto("#SACADO_END_CEP_SUFIXO", traco >= 0 ? cep.mid(traco + 1, 10) : cep.mid(5, 3));
}

qint64 TdmCNABProcEnv::NossoNumeroDoTitulo(TKxColFormatList* r, const TLinha& t)
{
    if (Simulacao)
        return ++m_ultimoSimulado;
    const QString noBanco = T(t, "TITULO_NUMERO_NO_BANCO");
    if (GerarBoletos == 0) {
        if (r->IndexOfCol(QStringLiteral("#TITULO_DIGITONOSSONUM_BRADESCO")) >= 0)
            return Numero(noBanco.trimmed().chopped(qMin<qsizetype>(1, noBanco.trimmed().size())));
        return Numero(noBanco);
    }
    if (r->IndexOfCol(QStringLiteral("#TITULO_NOSSONUMERO")) >= 0
        || r->IndexOfCol(QStringLiteral("#TITULO_NOSSONUMEROSANTANDER")) >= 0 || noBanco.trimmed().isEmpty())
        return m_perfil->ProximoNossoNumero();
    return Numero(noBanco);
}

void TdmCNABProcEnv::PreencheNossoNumero(TKxColFormatList* r, const TLinha& t)
{
    const qint64 chave = kxsql::Key(V(t, "PK_CREC"));
    if (!m_nossoNumero.contains(chave)) {
        const QString n = QString::number(NossoNumeroDoTitulo(r, t));
        m_nossoNumero.insert(chave, n);
        m_ordemNossoNumero.append({chave, n});
    }
    const qint64 n = m_nossoNumero.value(chave).toLongLong();
    const bool caixa = Numero(T(t, "COD_BANCO")) == 104;
    const QString convenio = T(t, "CONVENIO");
    const auto tem = [r](const char* macro) { return r->IndexOfCol(QString::fromLatin1(macro)) >= 0; };
    const auto texto = [r](const char* macro, const QString& valor) {
        r->ColByName(QString::fromLatin1(macro))->SetAsString(valor);
    };
    // The wallet as the record writes it (empty when the record has none).
    const QString carteira = r->ColByName(QStringLiteral("#CARTEIRA"))->AsString();
    // Each digit only where the record has its column: a routine may refuse a
    // profile value that the record never writes.
    if (tem("#TITULO_NOSSONUMERO"))
        texto("#TITULO_NOSSONUMERO", Zeros(n, caixa ? 10 : 11));
    if (tem("#TITULO_DIGITONOSSONUMERO"))
        texto("#TITULO_DIGITONOSSONUMERO", caixa ? DigitoCaixa(Zeros(n, 10)) : DigitoBradesco(carteira, Zeros(n, 11)));
    if (tem("#TITULO_DIGITONOSSONUM_BRADESCO"))
        texto("#TITULO_DIGITONOSSONUM_BRADESCO", DigitoBradesco(carteira, Zeros(n, 11)));
    if (tem("#TITULO_NOSSONUMEROSANTANDER"))
        texto("#TITULO_NOSSONUMEROSANTANDER", Zeros(n, 12));
    if (tem("#TITULO_DIGITONOSSONUMEROSANTANDER"))
        texto("#TITULO_DIGITONOSSONUMEROSANTANDER", DigitoSantander(Zeros(n, 12)));
    if (tem("#TITULO_DIGITONOSSONUMERO_SAFRA"))
        texto("#TITULO_DIGITONOSSONUMERO_SAFRA", DigitoSafra(Zeros(n, 12)));
    if (tem("#TITULO_DIGITONOSSONUMERO_MOD10"))
        texto("#TITULO_DIGITONOSSONUMERO_MOD10",
              DigitoMod10(Ajusta(Definicao(QStringLiteral("#EMPRESA_AGENCIA")).trimmed(), 4)
                          + Ajusta(Definicao(QStringLiteral("#EMPRESA_CTA_CORRENTE")).trimmed(), 5)
                          + Ajusta(Definicao(QStringLiteral("#CARTEIRA")).trimmed(), 3) + Zeros(n, 8)));
    if (tem("#TITULO_DIGITONOSSONUMERO_CONVENIO"))
        texto("#TITULO_DIGITONOSSONUMERO_CONVENIO",
              DigitoConvenio(convenio + Zeros(n, qMax(0, 11 - int(convenio.size())))));
    if (tem("#TITULO_DIGITONOSSONUM_HSBC"))
        texto("#TITULO_DIGITONOSSONUM_HSBC", DigitoHSBC(convenio + Zeros(n, qMax(0, 10 - int(convenio.size())))));
}

void TdmCNABProcEnv::GeraRemessa()
{
    if (Perfil == 0 || m_formato.RegistroCount() == 0)
        throw EKxError(QStringLiteral("-Selecione o perfil e os títulos antes de gerar a remessa!"));
    m_log.clear();
    AddLog(QStringLiteral("\\cfBLUE "));
    QtdTitulos = 0;
    ValorTotal = TKxDecimal();
    m_boletos = TBoletosRemessa();
    m_regArquivo = m_regLote = m_seqLote = m_titulos = 0;
    m_total = TKxDecimal(0, 2);
    m_ultimoSimulado = 0;
    m_nossoNumero.clear();
    m_ordemNossoNumero.clear();

    auto perfil = TEntidadeCustom::Create<TFinCNABDef>();
    if (!perfil->Load(Perfil))
        throw EKxError(QStringLiteral("-Perfil de cobrança %1 não encontrado!").arg(Perfil));
    m_perfil = perfil.get();
    // The file number is taken in a transaction of its own, before ours locks
    // the profile's row for the our numbers.
    SequenciaArquivo = Simulacao ? 1 : m_perfil->ProximaSequenciaArquivo();
    m_dataServidor = m_conexao->DATE();
    m_horaServidor = m_conexao->DATETIME();

    m_formato.Sequencia = SequenciaArquivo;
    m_formato.Diretorio = Diretorio.isEmpty() ? m_caminhoPerfil : Diretorio;
    if (!m_formato.Diretorio.isEmpty() && !m_formato.Diretorio.endsWith(u'/') && !m_formato.Diretorio.endsWith(u'\\'))
        m_formato.Diretorio += QLatin1Char('/');

    const bool lotes = UsaLotes(m_nroBanco);
    QList<qint64> escritos;
    QString caminhoFinal;
    TKxTransacao tx(m_conexao);
    try {
        const QVector<TLinha> titulos = LeTitulos(true);
        m_formato.CriaArquivo();

        TKxColFormatList* r = nullptr;
        if (m_formato.IndexOfRegistro(QStringLiteral("0")) >= 0) {
            r = Inicia(QStringLiteral("0"));
            ++m_regArquivo;
            PreencheDefinicoes(r);
            PreencheArquivo(r, QStringLiteral("0"));
            Grava(QStringLiteral("0"));
        }
        if (lotes && m_formato.IndexOfRegistro(QStringLiteral("1")) >= 0) {
            r = Inicia(QStringLiteral("1"));
            ++m_regLote;
            ++m_regArquivo;
            PreencheDefinicoes(r);
            PreencheArquivo(r, QStringLiteral("1"));
            PreencheLote(r);
            Grava(QStringLiteral("1"));
        }
        const QStringList segmentos = lotes ? QStringList{QStringLiteral("1P"), QStringLiteral("1Q"),
                                                          QStringLiteral("1R"), QStringLiteral("1S")}
                                            : QStringList{QStringLiteral("1")};
        const bool temDois = m_formato.IndexOfRegistro(QStringLiteral("2")) >= 0;
        int linha = 0;
        for (const TLinha& t : titulos) {
            ++linha;
            const qint64 chave = kxsql::Key(V(t, "PK_CREC"));
            if (escritos.contains(chave) || Numero(T(t, "FK_SITUACAO")) != 2)
                continue;
            ++m_titulos;
            const QVariant valor = V(t, "TITULO_VALOR");
            m_total = m_total + (valor.canConvert<TKxDecimal>() ? valor.value<TKxDecimal>()
                                                                 : TKxDecimal::FromDouble(valor.toDouble(), 4));
            Progresso = int(double(linha) / double(titulos.size()) * 100.0);
            if (OnProgresso)
                OnProgresso(this);
            for (const QString& segmento : segmentos) {
                if (m_formato.IndexOfRegistro(segmento) < 0)
                    continue;
                r = Inicia(segmento);
                ++m_regLote;
                ++m_seqLote;
                ++m_regArquivo;
                PreencheDefinicoes(r);
                PreencheArquivo(r, segmento);
                PreencheLote(r);
                PreencheTitulo(r, t);
                PreencheSacado(r, t);
                Grava(segmento);
                if (temDois) {
                    r = Inicia(QStringLiteral("2"));
                    ++m_regArquivo;
                    PreencheDefinicoes(r);
                    r->ColByName(QStringLiteral("#ARQ_CODE_LINE"))->SetAsString(QStringLiteral("2"));
                    r->ColByName(QStringLiteral("#ARQ_SEQUENCIA_REG"))->SetAsInteger(m_regArquivo);
                    PreencheTitulo(r, t);
                    PreencheSacado(r, t);
                    Grava(QStringLiteral("2"));
                }
            }
            escritos << chave;
        }
        if (lotes && m_formato.IndexOfRegistro(QStringLiteral("5")) >= 0) {
            r = Inicia(QStringLiteral("5"));
            ++m_regLote;
            ++m_regArquivo;
            PreencheDefinicoes(r);
            PreencheArquivo(r, QStringLiteral("5"));
            PreencheLote(r);
            Grava(QStringLiteral("5"));
        }
        if (m_formato.IndexOfRegistro(QStringLiteral("9")) >= 0) {
            r = Inicia(QStringLiteral("9"));
            ++m_regArquivo;
            PreencheDefinicoes(r);
            PreencheArquivo(r, QStringLiteral("9"));
            PreencheTotais(r);
            Grava(QStringLiteral("9"));
        }

        AtualizaTitulos(escritos);
        // The file takes its name only when whole, just before the titles
        // count it as sent.
        m_formato.FechaArquivo();
        caminhoFinal = m_formato.CaminhoArquivo();
        tx.Commit();
    } catch (...) {
        m_perfil = nullptr;
        m_formato.DescartaArquivo();
        if (!caminhoFinal.isEmpty())
            QFile::remove(caminhoFinal);
        tx.Rollback();
        throw;
    }
    m_perfil = nullptr;

    QtdTitulos = m_titulos;
    ValorTotal = m_total;
    if (GerarBoletos != 0 && !Simulacao) {
        m_boletos.Pedido = true;
        m_boletos.EnviaEmail = GerarBoletos == 2;
        m_boletos.PercMoraDia = PercMoraDia;
        m_boletos.Tipo = FiltroVencimento ? QStringLiteral("V") : QStringLiteral("E");
        m_boletos.DataInicial = DataInicial;
        m_boletos.DataFinal = DataFinal;
        m_boletos.Chaves = escritos;
        m_boletos.NossosNumeros = m_ordemNossoNumero;
    }
    AddLog(QStringLiteral("\\b Qtd. de Titulos Enviados: \\b0 \\tab\\tab %1").arg(QtdTitulos));
    AddLog(QStringLiteral("\\b Valor Total do Títulos: \\b0 \\tab\\tab %1").arg(ValorTotal.ToString()));
    AddLog(QStringLiteral("\\b Sequencia do Arquivo: \\b0 \\tab\\tab %1").arg(SequenciaArquivo));
    AddLog(QStringLiteral("\\b Nome do Arquivo Gerado: \\b0 \\tab\\tab %1").arg(m_formato.NomeArquivo));
    QString pasta = QDir::toNativeSeparators(m_formato.Diretorio);
    pasta.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    AddLog(QStringLiteral("\\b Pasta: \\b0 \\tab\\tab %1").arg(pasta));
}

void TdmCNABProcEnv::AtualizaTitulos(const QList<qint64>& chaves)
{
    for (const qint64 chave : chaves) {
        auto titulo = TEntidadeCustom::Create<TfinCRec>();
        if (!titulo->Load(chave))
            continue;
        TKxDataSet* ds = titulo->DataSet();
        if (ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() != 2)
            continue;
        if (Simulacao)
            titulo->AlteraSituacao(1, kSituacaoAberto, TKxDecimal());
        else
            titulo->AlteraSituacao(4, kSituacaoEnviado, ValorBoleto);
        ds->Post();
        ds->ApplyChanges(false);
    }
}

// ---------------------------------------------------------------- return file

namespace cnabret {

const QString kRejeitado = QStringLiteral("Rejeitado");
const QString kConfirmado = QStringLiteral("Confirmado");
const QString kRecebido = QStringLiteral("Recebido");
const QString kNaoBaixado = QStringLiteral("Retorno CNAB processado mas Título não baixado.");
// Keys per IN list: the server refuses longer ones.
constexpr int kChavesPorGrupo = 1300;

using colunasretorno::Data;
using colunasretorno::Dinheiro;
using colunasretorno::Texto;

// The program's own refusal, apart from the bank's.
const QString kRecusado = QStringLiteral("Recusado pelo sistema");

}  // namespace cnabret

QString TdmCNABProcEnv::DescricaoProcesso(const QString& processo)
{
    if (processo == QLatin1String("@CONFIRMACAO"))
        return QStringLiteral("Confirmação");
    if (processo == QLatin1String("@ALERTA"))
        return QStringLiteral("Alerta");
    if (processo == QLatin1String("@NAO_PERMITIDO"))
        return QStringLiteral("Inválido");
    if (processo == QLatin1String("@RECEBIMENTO"))
        return QStringLiteral("Pagamento Efetuado");
    if (processo.trimmed().isEmpty())
        return QStringLiteral("Registro Inconsistente");
    return QString();
}

int TdmCNABProcEnv::ValidaOcorrencia(const QString& processo, int situacao, QString* critica)
{
    struct TRegra {
        const char* processo;
        std::initializer_list<int> permitidas;
        int nova;
        const char* critica;
    };
    static const TRegra regras[] = {
        {"@CONFIRMACAO", {4}, 5, "Crítica: O título não está em situação de Enviado ao Banco."},
        {"@RECEBIMENTO", {1, 5, 7}, 10,
         "Crítica: O título não está em situação de Confirmado pelo Banco ou Pendente."},
        {"@CANCELAMENTO", {4}, 1, "Crítica: O título não está em situação de Enviado ao Banco."},
        {"@NAO_PERMITIDO", {4, 5}, 6, "Crítica: O título não está em situação de Enviado ou Confirmado pelo Banco."},
    };
    if (critica)
        critica->clear();
    for (const TRegra& r : regras) {
        if (processo != QLatin1String(r.processo))
            continue;
        for (const int p : r.permitidas)
            if (p == situacao)
                return r.nova;
        if (critica)
            *critica = QString::fromUtf8(r.critica);
        return 0;
    }
    return 0;
}

bool TdmCNABProcEnv::TarifaNoPagamento() const
{
    const auto linhas = kxsql::Select(
        m_conexao,
        QStringLiteral("SELECT P.SOMATARIFARETCNAB FROM FINPREFERENCIA P INNER JOIN ALLEMPRESAS E ON "
                       "(E.FK_FINPREFERENCIA = P.PK_PREFERENCIA) WHERE E.PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    return !linhas.isEmpty() && kxsql::Text(linhas[0][0]).trimmed() == QLatin1String("1");
}

bool TdmCNABProcEnv::SelecaoBaixaRetorno() const
{
    const auto linhas = kxsql::Select(
        m_conexao,
        QStringLiteral("SELECT P.SELLANCBAIXARETCNAB FROM FINPREFERENCIA P INNER JOIN ALLEMPRESAS E ON "
                       "(E.FK_FINPREFERENCIA = P.PK_PREFERENCIA) WHERE E.PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    return !linhas.isEmpty() && kxsql::Text(linhas[0][0]).trimmed() == QLatin1String("1");
}

QString TdmCNABProcEnv::NumeroDocumento(qint64 chave) const
{
    if (chave <= 0)
        return QString();
    const auto linhas = kxsql::Select(m_conexao, QStringLiteral("SELECT NUMDOCTO FROM FINCREC WHERE PK_CREC = :K"),
                                      {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

void TdmCNABProcEnv::LeRetorno()
{
    if (Perfil == 0)
        throw EKxError(QStringLiteral("-Selecione o perfil de cobrança!"));
    const auto layout = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT EDILAYOUT, VERSAO FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :L"),
                                      {{QStringLiteral("L"), m_layoutRetorno}});
    if (layout.isEmpty())
        throw EKxError(QStringLiteral("-O perfil de cobrança não tem layout de retorno!"));
    VersaoLayout = m_nroBanco == 1 ? kxsql::Text(layout[0][1]).trimmed() : QString();
    const auto conta = kxsql::Select(m_conexao,
                                     QStringLiteral("SELECT FIRST 1 FK_CONTACORRENTE FROM FINCNABDEFLINKCTACORR "
                                                    "WHERE FK_CNABDEF = :PERFIL ORDER BY PK_CNABDEFLINKCTACORR"),
                                     {{QStringLiteral("PERFIL"), Perfil}});
    ContaCorrente = conta.isEmpty() ? 0 : kxsql::Key(conta[0][0]);
    const QString diretorio = m_formato.Diretorio;
    const QString nome = m_formato.NomeArquivo;
    m_formato.CriaTabelasDefinicao();
    m_formato.SetDefinicao(kxsql::Text(layout[0][0]));
    m_formato.AplicaDefinicao();
    m_formato.Diretorio = diretorio;
    m_formato.NomeArquivo = nome;

    m_log.clear();
    m_retorno.clear();
    m_chavesRetorno.clear();
    m_recusas.clear();
    m_dataBaixaArquivo = QDate();
    m_dataServidor = m_conexao->DATE();
    const bool lotes = UsaLotes(m_nroBanco);
    const bool le7 = VersaoLayout == QLatin1String("CBR643");
    const bool lido = colunasretorno::LeRegistros(
        m_formato, Progresso,
        [this] {
            if (OnProgresso)
                OnProgresso(this);
        },
        [this] { return m_formato.LeRegistro(QStringLiteral("#ARQ_CODE_LINE")); },
        [this](const QString& registro) { return ValidaCabecalho(registro); },
        [lotes, le7](const QString& registro) {
            return lotes ? (registro == QLatin1String("T") || registro == QLatin1String("U"))
                         : (registro == QLatin1String("1") || (le7 && registro == QLatin1String("7")));
        },
        [this](const QString& registro) { LeTitulo(registro); });
    if (!lido)
        return;
    for (const colunasretorno::TRecusa& recusa : std::as_const(m_recusas))
        AddLog(colunasretorno::LinhaLog(recusa));
    CriticaTitulos();
}

void TdmCNABProcEnv::Recusa(int linha, qint64 chave, const QString& motivo)
{
    // A second processing of the same reading lists a line once.
    for (const colunasretorno::TRecusa& r : std::as_const(m_recusas))
        if (r.Linha == linha && r.Motivo == motivo)
            return;
    m_recusas.append({linha, chave, motivo});
}

bool TdmCNABProcEnv::ValidaCabecalho(const QString& registro)
{
    const auto falha = [this] {
        AddLog(QString());
        AddLog(QStringLiteral(" \\cfRED \\b \\qc - ARQUIVO NÃO SERÁ PROCESSADO -\\b0 "));
        return false;
    };
    AddLog(QStringLiteral("\\cfBLUE "));
    if (registro.isEmpty() || m_formato.IndexOfRegistro(registro) < 0) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Formato do Arquivo inválido para o layout informado no "
                              "Perfil  \\cfBLACK "));
        return falha();
    }
    TKxColFormatList* r = m_formato.Registro(registro);
    // The header's settlement date becomes every title's: one it cannot read
    // refuses the file instead of leaving each title to the server's date.
    const QString dataRecusada = colunasretorno::CampoRecusado(r, {}, {"#TITULO_DATA_BAIXA"});
    if (!dataRecusada.isEmpty()) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Linha 1: %1 \\i0 \\cfBLUE ").arg(dataRecusada));
        return falha();
    }
    m_dataBaixaArquivo = cnabret::Data(r, "#TITULO_DATA_BAIXA");
    AddLog(QStringLiteral("\\b Geração do Arquivo: \\b0 \\tab\\tab ") + cnabret::Texto(r, "#ARQ_GRAVACAO_DATA"));
    const QString origem = cnabret::Texto(r, "#PROC_COD_ORIGEM");
    const QString descricao = m_formato.DescricaoCodigo(QStringLiteral("#PROC_COD_ORIGEM"), origem);
    AddLog(QStringLiteral("\\b Identificação do Arquivo: \\b0 \\tab ") + origem + QStringLiteral(" - ") + descricao);
    if (descricao.isEmpty()) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Código de Origem inválido \\b (%1)\\b0 ou não definido no "
                              "layout de retorno \\i0 \\cfBLUE ")
                   .arg(origem));
        return falha();
    }
    const QString empresa = cnabret::Texto(r, "#EMPRESA_COD_IDENT_NO_BANCO");
    AddLog(QStringLiteral("\\b Identificação da Empresa: \\b0 \\tab ") + empresa);
    const QString doPerfil = Definicao(QStringLiteral("#EMPRESA_COD_IDENT_NO_BANCO"));
    if (doPerfil != empresa) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Identificação da Empresa informado no Perfil \\b(%1)\\b0  "
                              "é diferente do informado no arquivo \\i0 \\cfBLUE ")
                   .arg(doPerfil));
        return falha();
    }
    return true;
}

qint64 TdmCNABProcEnv::LocalizaTitulo(TKxColFormatList* r)
{
    const QString identificador = cnabret::Texto(r, "#TITULO_IDENTIFICADOR").trimmed();
    bool numero = false;
    const qint64 chave = identificador.toLongLong(&numero);
    // The remittance writes the title's key there; it counts only for a title
    // of the profile's accounts, else the text is a document number.
    if (numero && chave != 0) {
        const auto achado = kxsql::Select(
            m_conexao,
            QStringLiteral("SELECT R.PK_CREC FROM FINCREC R WHERE R.PK_CREC = :K AND R.FK_CONTACORRENTE IN "
                           "(SELECT L.FK_CONTACORRENTE FROM FINCNABDEFLINKCTACORR L WHERE L.FK_CNABDEF = :PERFIL)"),
            {{QStringLiteral("K"), chave}, {QStringLiteral("PERFIL"), Perfil}});
        if (!achado.isEmpty())
            return chave;
    }
    QString documento = identificador.size() >= 9 ? identificador.left(9)
                                                  : QString(9 - identificador.size(), u'0') + identificador;
    if (m_numBancarioComoDocto && documento == QLatin1String("000000000")) {
        const QString noBanco = cnabret::Texto(r, "#TITULO_NUMERO_NO_BANCO").trimmed();
        const QString oito = noBanco.size() >= 8 ? noBanco : QString(8 - noBanco.size(), u'0') + noBanco;
        documento = oito.left(6) + QLatin1Char('/') + oito.mid(6);
    }
    const auto linhas = kxsql::Select(
        m_conexao,
        QStringLiteral("SELECT R.PK_CREC FROM FINCREC R "
                       "INNER JOIN ALLCONTACORRENTE C ON (C.PK_CONTACORRENTE = R.FK_CONTACORRENTE) "
                       "INNER JOIN ALLAGENCIABANCARIA A ON (A.PK_AGENCIABANCARIA = C.FK_AGENCIABANCARIA) "
                       "WHERE A.FK_BANCO = :FK_BANCO AND UPPER(R.NUMDOCTO) = :NUMDOCTO AND R.FK_EMPRESAS = :EMPRESA "
                       "ORDER BY R.PK_CREC"),
        {{QStringLiteral("FK_BANCO"), Zeros(m_nroBanco, 3)},
         {QStringLiteral("NUMDOCTO"), documento.toUpper()},
         {QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    return linhas.isEmpty() ? -1 : kxsql::Key(linhas[0][0]);
}

void TdmCNABProcEnv::LeTitulo(const QString& registro)
{
    using namespace cnabret;
    TKxColFormatList* r = m_formato.Registro(registro);
    // The reading counts the lines: this record's number in the file.
    const int linha = Progresso;
    const bool complemento = registro == QLatin1String("U") && UsaLotes(m_nroBanco);
    if (complemento && m_retorno.isEmpty())
        return;
    if (!complemento) {
        m_retorno.append(TTituloRetorno());
        m_retorno.last().pk_crec = LocalizaTitulo(r);
        m_retorno.last().Linha = linha;
    }
    TTituloRetorno& t = m_retorno.last();
    // A value or date the program cannot read refuses the record (and the
    // title's other segment with it): nothing is guessed in its place.
    const QString recusa = colunasretorno::CampoRecusado(
        r,
        {"#TITULO_VALOR", "#TITULO_VALOR_PAGO", "#TITULO_DESCONTO", "#TITULO_ABATIMENTO", "#TITULO_OUTROS_CREDITOS",
         "#TITULO_TARIFA_COBRANCA", "#TITULO_JUROS_MORA", "#TITULO_JUROS", "#TITULO_VALOR_MULTA"},
        {"#TITULO_DATA_BAIXA", "#TITULO_DATA_CREDITO", "#TITULO_VENCIMENTO"});
    if (!recusa.isEmpty() && t.Recusa.isEmpty()) {
        t.Recusa = recusa;
        Recusa(linha, t.pk_crec > 0 ? t.pk_crec : 0, recusa);
    }
    t.TITULO_DESCONTO = Dinheiro(r, "#TITULO_DESCONTO");
    t.TITULO_ABATIMENTO = Dinheiro(r, "#TITULO_ABATIMENTO");
    t.TITULO_VALOR_PAGTO = Dinheiro(r, "#TITULO_VALOR_PAGO");
    t.TITULO_OUTROS_CREDITOS = Dinheiro(r, "#TITULO_OUTROS_CREDITOS");
    if (t.TITULO_TARIFA.IsZero())
        t.TITULO_TARIFA = Dinheiro(r, "#TITULO_TARIFA_COBRANCA");
    const TKxDecimal pagoMaisTarifa = (t.TITULO_VALOR_PAGTO + t.TITULO_TARIFA - Dinheiro(r, "#TITULO_JUROS_MORA"))
                                          .Rescaled(2);
    // The bank paid the title's value net of its tariff.
    if (TarifaNoPagamento() && pagoMaisTarifa == Dinheiro(r, "#TITULO_VALOR")) {
        t.TITULO_VALOR_PAGTO = t.TITULO_VALOR_PAGTO + t.TITULO_TARIFA;
        t.TITULO_TARIFA = TKxDecimal(0, 2);
    }
    t.TITULO_VALOR_MULTA = Dinheiro(r, "#TITULO_VALOR_MULTA");
    t.TITULO_JUROS = Dinheiro(r, "#TITULO_JUROS");
    t.TITULO_JUROS_MORA = Dinheiro(r, "#TITULO_JUROS_MORA");
    t.Total_Acrescimos = t.TITULO_JUROS_MORA + t.TITULO_JUROS + t.TITULO_OUTROS_CREDITOS;
    t.Total_Descontos = t.TITULO_ABATIMENTO + t.TITULO_DESCONTO;
    t.TITULO_DATA_BAIXA = Data(r, "#TITULO_DATA_BAIXA");
    if (!t.TITULO_DATA_BAIXA.isValid())
        t.TITULO_DATA_BAIXA = m_dataServidor;
    t.TITULO_DATA_CREDITO = Data(r, "#TITULO_DATA_CREDITO");
    if (!t.TITULO_DATA_CREDITO.isValid())
        t.TITULO_DATA_CREDITO = m_dataServidor;
    if (m_dataBaixaArquivo.isValid()) {
        t.TITULO_DATA_BAIXA = m_dataBaixaArquivo;
        t.TITULO_DATA_CREDITO = m_dataBaixaArquivo;
    }
    if (complemento)
        return;
    t.TITULO_VENCIMENTO = Data(r, "#TITULO_VENCIMENTO");
    t.TITULO_VALOR = Dinheiro(r, "#TITULO_VALOR");
    t.TITULO_NUMERO_NO_BANCO = Texto(r, "#TITULO_NUMERO_NO_BANCO").trimmed().left(20);
    const QString ocorrencia = Texto(r, "#TITULO_OCORRENCIA");
    t.Processo = ocorrencia;
    for (const char* regra : {"@CONFIRMACAO", "@CANCELAMENTO", "@ALERTA", "@NAO_PERMITIDO", "@RECEBIMENTO"})
        if (m_formato.RegistroNaRegra(QString::fromLatin1(regra), registro))
            t.Processo = QString::fromLatin1(regra);
    QString motivos;
    for (int i = 1; i <= 5; ++i) {
        const QString coluna = QStringLiteral("#TITULO_MOTIVO_REJEICAO_%1").arg(i);
        // Only the reasons the layout reads.
        if (r->IndexOfCol(coluna) < 0)
            continue;
        const QString valor = r->ColByName(coluna)->AsString().trimmed();
        if (valor == QLatin1String("00"))
            continue;
        // The further reasons have a table of their own when the layout gives one.
        const QString proprias = QStringLiteral("TITULO_MOTIVO_REJEICAO");
        const QString tabela = i > 1 && m_formato.ExisteTabela(proprias) ? proprias
                                                                         : QStringLiteral("#TITULO_MOTIVO_REJEICAO");
        motivos += QStringLiteral("%1º Motivo Rejeição: ").arg(i) + valor + QLatin1Char(' ')
                   + m_formato.DescricaoCodigo(tabela, valor) + QStringLiteral("\r\n");
    }
    t.Ocorrencia = QStringLiteral("Ocorrencia: ") + ocorrencia + QStringLiteral(" - ")
                   + m_formato.DescricaoCodigo(QStringLiteral("#TITULO_OCORRENCIA"), ocorrencia) + QStringLiteral(" | ")
                   + motivos;
    if (!t.Recusa.isEmpty())
        t.Ocorrencia += QStringLiteral(" | Recusado: ") + t.Recusa;
    if (t.pk_crec > 0)
        m_chavesRetorno.append(t.pk_crec);
}

void TdmCNABProcEnv::CriticaTitulos()
{
    // The keys go in groups, each an IN list of integers.
    QStringList grupos;
    QStringList grupo;
    for (const qint64 chave : m_chavesRetorno) {
        grupo << QString::number(chave);
        if (grupo.size() == cnabret::kChavesPorGrupo) {
            grupos << grupo.join(u',');
            grupo.clear();
        }
    }
    if (!grupo.isEmpty() || grupos.isEmpty())
        grupos << (grupo.isEmpty() ? QStringLiteral("0") : grupo.join(u','));
    const QString sql = QStringLiteral("SELECT PK_CREC, FK_SITUACAO FROM FINCREC WHERE PK_CREC IN (")
                        + grupos.join(QStringLiteral(") OR PK_CREC IN (")) + QStringLiteral(") ORDER BY PK_CREC");
    const auto linhas = kxsql::Select(m_conexao, sql);
    int n = 0;
    for (const TLinha& l : linhas) {
        ++n;
        Progresso = int(double(n) / double(linhas.size()) * 100.0);
        if (OnProgresso)
            OnProgresso(this);
        const qint64 chave = kxsql::Key(l[0]);
        for (TTituloRetorno& t : m_retorno) {
            if (t.pk_crec != chave)
                continue;
            QString critica;
            ValidaOcorrencia(t.Processo, int(Numero(kxsql::Text(l[1]))), &critica);
            if (!critica.isEmpty())
                t.Ocorrencia += QStringLiteral(" | ") + critica;
            break;
        }
    }
}

void TdmCNABProcEnv::ProcessaRetorno(const QList<qint64>& lista)
{
    const QSet<qint64> liberados(lista.cbegin(), lista.cend());
    // Each title of the file once, in the order read.
    QList<qint64> chaves;
    for (const qint64 c : m_chavesRetorno)
        if (!chaves.contains(c))
            chaves << c;
    m_recebidos = m_confirmados = m_rejeitados = 0;
    int n = 0;
    for (const qint64 chave : chaves) {
        ++n;
        Progresso = int(double(n) / double(chaves.size()) * 100.0);
        if (OnProgresso)
            OnProgresso(this);
        ProcessaTitulo(chave, liberados);
    }
    m_log.clear();
    AddLog(QStringLiteral("\\cfBLUE\\b Qtd. de Titulos Recebidos: \\b0 \\tab\\tab\\tab %1").arg(m_recebidos));
    AddLog(QStringLiteral("\\b Qtd. de Conf. de Agendamento: \\b0 \\tab %1").arg(m_confirmados));
    AddLog(QStringLiteral("\\b Qtd. de Títulos Rejeitados: \\b0 \\tab\\tab %1").arg(m_rejeitados));
    if (!m_recusas.isEmpty()) {
        AddLog(QStringLiteral("\\b Qtd. de Linhas Recusadas: \\b0 \\tab\\tab %1").arg(m_recusas.size()));
        for (const colunasretorno::TRecusa& recusa : std::as_const(m_recusas))
            AddLog(colunasretorno::LinhaLog(recusa));
    }
}

QString TdmCNABProcEnv::CriticaPagamento(const TTituloRetorno& t, const TKxDecimal& saldo, const QString& numero)
{
    using colunasretorno::Centavos;
    using colunasretorno::Valor;
    const TKxDecimal pago = Centavos(t.TITULO_VALOR_PAGTO);
    if (pago.Sign() <= 0)
        return QStringLiteral("-O banco informa pagamento de %1 para o título %2: nada a baixar.").arg(Valor(pago), numero);
    // What the payment covers of the title: the amount paid with the
    // deductions the bank granted, less the additions it charged.
    const TKxDecimal principal = Centavos(t.TITULO_VALOR_PAGTO + t.TITULO_DESCONTO + t.TITULO_ABATIMENTO
                                          - t.TITULO_JUROS_MORA - t.TITULO_JUROS - t.TITULO_VALOR_MULTA
                                          - t.TITULO_OUTROS_CREDITOS);
    const TKxDecimal aberto = Centavos(saldo);
    // Some banks pay the title net of their tariff.
    if (principal == aberto || principal + Centavos(t.TITULO_TARIFA) == aberto)
        return QString();
    if (principal < aberto)
        return QStringLiteral("-O banco pagou %1 pelo título %2, que cobre %3 do saldo em aberto de %4; o título "
                              "não foi baixado: confira o pagamento e baixe-o manualmente.")
            .arg(Valor(pago), numero, Valor(principal), Valor(aberto));
    return QStringLiteral("-O banco pagou %1 pelo título %2, que cobre %3, mais que o saldo em aberto de %4, sem juros "
                          "ou multa que expliquem a diferença; o título não foi baixado: confira o pagamento.")
        .arg(Valor(pago), numero, Valor(principal), Valor(aberto));
}

void TdmCNABProcEnv::ProcessaTitulo(qint64 chave, const QSet<qint64>& lista)
{
    const TTituloRetorno* linha = nullptr;
    for (const TTituloRetorno& t : m_retorno)
        if (t.pk_crec == chave) {
            linha = &t;
            break;
        }
    if (!linha)
        return;
    const TTituloRetorno t = *linha;
    if (!t.Recusa.isEmpty()) {
        TResumoRetorno r;
        r.TITULO_SITUACAO = cnabret::kRecusado;
        r.TITULO_NUMERO = NumeroDocumento(chave);
        m_resumo.append(r);
        return;
    }
    TKxTransacao tx(m_conexao);
    auto titulo = TEntidadeCustom::Create<TfinCRec>();
    if (!titulo->Load(chave))
        throw EKxError(QStringLiteral("-Título %1 não encontrado!").arg(chave));
    TKxDataSet* ds = titulo->DataSet();
    const int situacao = ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
    QString resumo;
    if (lista.contains(chave) && situacao != 10) {
        const int nova = ValidaOcorrencia(t.Processo, situacao);
        if (nova == 1 || nova == 6) {
            resumo = cnabret::kRejeitado;
            ++m_rejeitados;
        } else if (nova == 5) {
            resumo = cnabret::kConfirmado;
            ++m_confirmados;
        }
        if (nova != 0 && nova != 10) {
            titulo->AlteraSituacao(nova, QStringLiteral("BAIXA REALIZADA"), TKxDecimal());
            if (nova == 5 && !t.TITULO_NUMERO_NO_BANCO.isEmpty())
                ds->FieldByName(QStringLiteral("NUMBANCARIO"))->SetAsString(t.TITULO_NUMERO_NO_BANCO);
            ds->Post();
            ds->ApplyChanges(false);
        } else if (nova == 10) {
            // The stored open balance, not the value the file gives the
            // title, is what a payment settles.
            const TKxDecimal saldo = titulo->SaldoAReceber();
            const QString critica =
                CriticaPagamento(t, saldo, ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed());
            if (!critica.isEmpty()) {
                Recusa(t.Linha, chave, critica);
                TResumoRetorno r;
                r.TITULO_SITUACAO = cnabret::kRecusado;
                r.TITULO_NUMERO = ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString();
                r.TITULO_VALOR = saldo.Rescaled(2);
                r.TITULO_Pago = t.TITULO_VALOR_PAGTO;
                m_resumo.append(r);
                return;
            }
            resumo = cnabret::kRecebido;
            ++m_recebidos;
            TValoresBaixaCRec valores;
            valores.ValorDocto = saldo;
            valores.DtOcorrencia = QDateTime(t.TITULO_DATA_BAIXA, QTime(0, 0));
            valores.Data = t.TITULO_DATA_CREDITO;
            valores.Desconto = t.TITULO_DESCONTO;
            valores.Abatimento = t.TITULO_ABATIMENTO;
            valores.OutrasDeducoes = t.TITULO_TARIFA;
            // The receipt names what it deducts, and what it adds.
            if (!t.TITULO_TARIFA.IsZero())
                valores.DescricaoDeducoes = QStringLiteral("TARIFA DE COBRANÇA");
            valores.Juros = t.TITULO_JUROS_MORA + t.TITULO_JUROS;
            valores.Multa = t.TITULO_VALOR_MULTA;
            valores.OutrosAcrescimos = t.TITULO_OUTROS_CREDITOS;
            if (!t.TITULO_OUTROS_CREDITOS.IsZero())
                valores.DescricaoAcrescimos = QStringLiteral("OUTROS CRÉDITOS (CNAB)");
            valores.TipoDoc = int(m_tipoDoc >= 1 ? m_tipoDoc : 132);
            valores.NumDocto = ArquivoRetorno;
            valores.ContaCorrente = ContaCorrente;
            valores.Conciliado = TfinPreferencia::ConciliaRetorno(QStringLiteral("CNAB"));
            valores.NumeroBancario = t.TITULO_NUMERO_NO_BANCO;
            try {
                TBaixaCRecHandle::Baixa(titulo.get(), valores);
            } catch (const EBaixaRecusada& e) {
                throw EKxError(QStringLiteral("-") + e.Message());
            }
        }
    } else {
        titulo->GravaOcorrencia(situacao, cnabret::kNaoBaixado);
    }
    if (!resumo.isEmpty()) {
        TResumoRetorno r;
        r.TITULO_SITUACAO = resumo;
        r.TITULO_NUMERO = ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString();
        r.TITULO_VALOR = t.TITULO_VALOR_PAGTO - t.Total_Acrescimos;
        r.TITULO_Pago = t.TITULO_VALOR_PAGTO;
        r.TITULO_ACRESCIMOS = t.Total_Acrescimos;
        r.TITULO_DESC = t.Total_Descontos;
        r.TITULO_TAR = t.TITULO_TARIFA;
        m_resumo.append(r);
    }
    tx.Commit();
}

// ---------------------------------------------------------------- check digits

QString TdmCNABProcEnv::DigitoBradesco(const QString& carteira, const QString& numero11)
{
    Digitos(numero11, "Bradesco");
    QString inicio;
    if (carteira.trimmed().isEmpty()) {
        inicio = numero11.left(1).repeated(2);
    } else {
        if (carteira.size() < 2)
            throw EKxError(QStringLiteral("-A carteira \"%1\" deve ter dois dígitos para o dígito do nosso número!")
                               .arg(carteira));
        inicio = Digitos(carteira.right(2), "Bradesco");
    }
    const QString texto = inicio + numero11;
    static const int pesos[] = {2, 7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 13 && i < texto.size(); ++i)
        soma += texto.at(i).digitValue() * pesos[i];
    const int resto = soma % 11;
    if (resto == 1)
        return QStringLiteral("P");
    return QString::number(resto == 0 ? 0 : 11 - resto);
}

QString TdmCNABProcEnv::DigitoCaixa(const QString& numero10)
{
    const int resto = SomaDaDireita(Digitos(numero10, "Caixa"), 9) % 11;
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

QString TdmCNABProcEnv::DigitoSantander(const QString& numero12)
{
    Digitos(numero12, "Santander");
    static const int pesos[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 12 && i < numero12.size(); ++i)
        soma += numero12.at(i).digitValue() * pesos[i];
    const int resto = soma % 11;
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

QString TdmCNABProcEnv::DigitoSafra(const QString& numero12)
{
    return DigitoSantander(numero12);
}

QString TdmCNABProcEnv::DigitoMod10(const QString& texto20)
{
    Digitos(texto20, "módulo 10");
    int soma = 0;
    for (qsizetype i = 0; i < texto20.size(); ++i) {
        const int p = texto20.at(i).digitValue() * (i % 2 == 0 ? 1 : 2);
        soma += p / 10 + p % 10;
    }
    const int d = 10 - soma % 10;
    return QString::number(d == 10 ? 0 : d);
}

QString TdmCNABProcEnv::DigitoConvenio(const QString& texto)
{
    if (!SoDigitos(texto))
        return QStringLiteral("X");
    const int d = 11 - SomaDaDireita(texto, 9) % 11;
    if (d == 10)
        return QStringLiteral("X");
    return QString::number(d == 11 ? 0 : d);
}

QString TdmCNABProcEnv::DigitoHSBC(const QString& texto)
{
    if (!SoDigitos(texto))
        return QStringLiteral("0");
    const int d = 11 - SomaDaDireita(texto, 7) % 11;
    return QString::number(d >= 10 ? 0 : d);
}
