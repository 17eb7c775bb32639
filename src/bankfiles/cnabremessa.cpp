// The collection remittance of TdmCNABProcEnv: the titles a profile's
// accounts carry, the wizard's selection and instructions, the file written
// through the profile's remittance layout and the titles marked as sent.
#include "dmcnabprocenv.h"

#include "cnabtexto.h"

#include "fincnabdef.h"
#include "fincrec.h"
#include "finpreferencia.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace cnabremessa {

using cnabtexto::Ajusta;
using cnabtexto::Numero;
using cnabtexto::Zeros;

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

const QString kSituacaoEnviado = QStringLiteral("ENVIO REALIZADO (CNAB)");
const QString kSituacaoAberto = QStringLiteral("PENDENTE/EM ABERTO");
const QString kSituacaoLiberado = QStringLiteral("TÍTULO LIBERADO AO BANCO");
const QString kSituacaoPendente = QStringLiteral("TÍTULO RETORNADO COMO PENDENTE");

}  // namespace cnabremessa

using namespace cnabremessa;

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
    // The same count where a record carries it twice (Santander's trailer: the
    // lines of the file, then its own sequence).
    r->ColByName(QStringLiteral("#ARQ_SEQUENCIA_REG2"))->SetAsInteger(m_regArquivo);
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
    // The batch macros as the supplier payments fill them: the collection
    // file has one batch, numbered 1; the batch's records (its header and
    // trailer included) and the titles and their total in it.
    r->ColByName(QStringLiteral("#LOTE_CODIGO"))->SetAsInteger(m_lote);
    r->ColByName(QStringLiteral("#LOTE_QTD_TOTAL"))->SetAsInteger(m_lote);
    r->ColByName(QStringLiteral("#LOTE_TITULOS_QTD"))->SetAsInteger(m_titulos);
    r->ColByName(QStringLiteral("#LOTE_TITULOS_QTD_TOTAL"))->SetAsInteger(m_titulos);
    r->ColByName(QStringLiteral("#LOTE_TITULOS_VALOR_TOTAL"))->SetValue(QVariant::fromValue(m_total));
}

void TdmCNABProcEnv::PreencheTotais(TKxColFormatList* r)
{
    r->ColByName(QStringLiteral("#LOTE_QTD_TOTAL"))->SetAsInteger(m_lote);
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
    // The payer's CNPJ or CPF as the company's: a number column would take the
    // punctuation of "12.345.678/0001-90" for decimals and write zeros.
    QString inscricao = T(t, "SACADO_INSCRICAO");
    inscricao.remove(QRegularExpression(QStringLiteral("[#,\\-./]")));
    texto("#SACADO_INSCRICAO", inscricao.trimmed());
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
    m_lote = UsaLotes(m_nroBanco) ? 1 : 0;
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
