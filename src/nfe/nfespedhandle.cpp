#include "nfespedhandle.h"

#include "nfedocumento.h"
#include "nfespeddao.h"

#include "config.h"
#include "empresa.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxtextutils.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QSet>

namespace nfespedhandle {

const QString CfopsDevolucao = QStringLiteral(
    "1201,1202,1203,1204,1208,1209,1410,1411,1503,1504,1553,1660,1661,1662,1903,1918,2201,2202,2203,2204,"
    "2208,2209,2410,2411,2503,2504,2553,2660,2661,2662,2903,2918,3201,3202,3211,3202,3211,3503,3553,5201,"
    "5202,5208,5209,5210,5410,5411,5412,5413,5503,5553,5555,5556,5660,5661,5662,5918,6201,6202,6208,6209,"
    "6210,6410,6411,6412,6413,6503,6553,6555,6556,6660,6661,6662,6918,7201,7202,7210,7211,7553,7556,5921,"
    "6921");
const QString CfopsFimExportacao = QStringLiteral("1507,2501,5501,5502,5504,5505,6501,6502,6504,6505");

bool NaLista(const QString& lista, const QString& cfop)
{
    const QString quatro = cfop.trimmed().left(4);
    if (quatro.size() != 4)
        return false;
    return lista.split(u',').contains(quatro);
}

TKxDecimal DecimalDeVariant(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return TKxDecimal(0, 0);
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    switch (valor.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return TKxDecimal(valor.toLongLong(), 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return TKxDecimal::FromDouble(valor.toDouble(), 10);
    default:
        break;
    }
    TKxDecimal d;
    if (TKxDecimal::TryParse(valor.toString().trimmed().replace(u',', u'.'), &d))
        return d;
    return TKxDecimal(0, 0);
}

const QString CausaImposto = QStringLiteral("sem registro de impostos");
const QString CausaProduto = QStringLiteral("produto não cadastrado");
const QString CausaClassificacao = QStringLiteral("sem Classificação Fiscal");
const QString CausaFormula = QStringLiteral("sem fórmula fiscal");

}  // namespace nfespedhandle

// ---------------------------------------------------------------- views

TNfeVisao TNfeVisao::Le(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    TNfeVisao visao;
    visao.DefineColunas(query->FieldNames());
    const int colunas = query->FieldCount();
    for (query->First(); !query->Eof(); query->Next()) {
        QVector<QVariant> linha(colunas);
        for (int i = 0; i < colunas; ++i) {
            const TKxField* campo = query->Fields(i);
            switch (campo->DataType()) {
            case ftBCD:
            case ftFMTBcd:
            case ftCurrency:
                linha[i] = campo->IsNull() ? QVariant() : QVariant::fromValue(campo->AsBCD());
                break;
            default:
                linha[i] = campo->Value();
            }
        }
        visao.m_linhas.append(linha);
    }
    return visao;
}

void TNfeVisao::DefineColunas(const QStringList& colunas)
{
    m_colunas.clear();
    for (int i = 0; i < colunas.size(); ++i) {
        const QString nome = colunas[i].toUpper();
        if (!m_colunas.contains(nome))  // the first of a repeated name wins
            m_colunas.insert(nome, i);
    }
    m_linhas.clear();
    m_linha = 0;
}

void TNfeVisao::AdicionaLinha(const QVector<QVariant>& valores)
{
    m_linhas.append(valores);
}

bool TNfeVisao::TemColuna(const QString& coluna) const
{
    return m_colunas.contains(coluna.toUpper());
}

QVariant TNfeVisao::Valor(const QString& coluna) const
{
    // Callers name columns in upper case; the other cases pay the conversion.
    auto it = m_colunas.constFind(coluna);
    if (it == m_colunas.cend())
        it = m_colunas.constFind(coluna.toUpper());
    if (it == m_colunas.cend())
        throw EKxError(QStringLiteral("Campo '%1' não encontrado.").arg(coluna));
    if (m_linha < 0 || m_linha >= m_linhas.size())
        return QVariant();
    return m_linhas[m_linha].value(it.value());
}

QString TNfeVisao::Texto(const QString& coluna) const
{
    const QVariant valor = Valor(coluna);
    if (valor.isNull() || !valor.isValid())
        return QString();
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>().ToString();
    return valor.toString();
}

TKxDecimal TNfeVisao::Decimal(const QString& coluna) const
{
    return nfespedhandle::DecimalDeVariant(Valor(coluna));
}

qint64 TNfeVisao::Inteiro(const QString& coluna) const
{
    const QVariant valor = Valor(coluna);
    if (valor.isNull() || !valor.isValid())
        return 0;
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>().Rescaled(0).Units();
    return valor.toString().trimmed().toLongLong();
}

QDate TNfeVisao::Data(const QString& coluna) const
{
    const QVariant valor = Valor(coluna);
    if (valor.metaType().id() == QMetaType::QDateTime)
        return valor.toDateTime().date();
    if (valor.metaType() == QMetaType::fromType<TKxTimeStamp>())
        return valor.value<TKxTimeStamp>().Date();
    return valor.toDate();
}

// ---------------------------------------------------------------- builder

TNfeSpedHandle::TNfeSpedHandle()
    : Leitor(&TNfeVisao::Le)
{
}

TNfeSpedHandle::~TNfeSpedHandle() = default;

TNfeVisao TNfeSpedHandle::Le(const TSqlComando& comando) const
{
    return Leitor ? Leitor(comando) : TNfeVisao::Le(comando);
}

QByteArray TNfeSpedHandle::MontaNFe(TNfeDocumento& documento, qint64 pkNota)
{
    TNfeVisao nota = Le(TNfeSpedDao::SqlNota(pkNota));
    if (nota.Vazia())
        throw EKxError(QStringLiteral("-A nota %1 não foi encontrada com cliente, endereço comercial, série, "
                                      "empresa e operação definidos.")
                           .arg(pkNota));
    const TNfeVisao itens = Le(TNfeSpedDao::SqlItens(pkNota));
    return MontaNFe(documento, nota, itens);
}

QByteArray TNfeSpedHandle::MontaNFe(TNfeDocumento& documento, const TNfeVisao& nota, const TNfeVisao& itens)
{
    m_nota = nota;
    m_itens = itens;
    m_nota.Posiciona(0);
    m_itens.Posiciona(0);
    m_pkNota = m_nota.Inteiro(QStringLiteral("PK_PEDIDONOTA"));
    struct TLibera {
        TNfeSpedHandle* h;
        ~TLibera()
        {
            h->m_nota = TNfeVisao();
            h->m_itens = TNfeVisao();
        }
    } libera{this};
    Constroi(documento, m_pkNota);
    return documento.LoteNFe();
}

void TNfeSpedHandle::Constroi(TNfeDocumento& documento, qint64 pkNota)
{
    m_totalTributos = TKxDecimal(0, 2);
    m_baseTributos = TKxDecimal(0, 2);
    m_valorComplemento = TKxDecimal(0, 2);
    m_complemento = false;
    m_ajuste = false;
    CarregaContexto();
    VerificaDestinatario();

    documento.Limpa();
    documento.IniciaNota();

    MontaIdentificacao(documento);
    MontaEmitente(documento);
    MontaDestinatario(documento);

    if (!m_complemento && !m_ajuste) {
        VerificaItensAusentes(pkNota);
    }

    const QString historico = ProdutoHistoricoDoPrimeiroItem();
    if (!historico.isEmpty()) {
        m_itens.Posiciona(0);
        documento.IniciaItem();
        MontaItemUnico(documento, historico);
        documento.GravaItem();
    } else {
        for (int i = 0; i < m_itens.Linhas(); ++i) {
            m_itens.Posiciona(i);
            documento.IniciaItem();
            MontaItem(documento);
            documento.GravaItem();
        }
    }
    m_itens.Posiciona(0);

    MontaTotais(pkNota, documento);
    MontaTransporte(pkNota, documento);
    MontaInfAdicionais(documento);
    MontaCobranca(documento);

    // Raises naming the field; the caller's transaction is the caller's to end.
    documento.GravaNota();
}

void TNfeSpedHandle::CarregaContexto()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    m_simples = empresa->GetFieldAsString(TEmpresa::optanteSimples).trimmed() == QLatin1String("1");
    // The summer-time setting read as a view, so a rebuild from views read
    // before needs no database.
    const bool verao = Le({QStringLiteral("SELECT HORARIOVERAO FROM CONFIGGERAL"), {}})
                           .Texto(QStringLiteral("HORARIOVERAO"))
                           .trimmed() == QLatin1String("1");
    m_deslocamento = DeslocamentoUtc(empresa->GetFieldAsString(TEmpresa::fk_uf), verao);

    m_operacao = TOperacao();
    const TNfeVisao operacao = Le({QStringLiteral("SELECT DEVOLUCAO, COMPLICMS, COMPLIPI, COMPLFRETE, COMPLDESPESA, "
                                                  "NFEAJUSTE, EXPORTACAO FROM FATOPERNOTA WHERE PK_OPERNOTA = :PK"),
                                   {{QStringLiteral("PK"), m_nota.Inteiro(QStringLiteral("PK_OPERNOTA"))}}});
    const auto liga = [&operacao](const char* coluna) {
        return operacao.Texto(QString::fromLatin1(coluna)).trimmed() == QLatin1String("1");
    };
    m_operacao.Devolucao = liga("DEVOLUCAO");
    m_operacao.ComplIcms = liga("COMPLICMS");
    m_operacao.ComplIpi = liga("COMPLIPI");
    m_operacao.ComplFrete = liga("COMPLFRETE");
    m_operacao.ComplDespesa = liga("COMPLDESPESA");
    m_operacao.NFeAjuste = liga("NFEAJUSTE");
    m_operacao.Exportacao = liga("EXPORTACAO");
}

void TNfeSpedHandle::VerificaItensAusentes(qint64 pkNota)
{
    const TNfeVisao todos = Le(TNfeSpedDao::SqlItensCompletos(pkNota));
    if (todos.Linhas() == m_itens.Linhas() && !m_itens.Vazia())
        return;
    QSet<qint64> presentes;
    TNfeVisao itens = m_itens;
    for (int i = 0; i < itens.Linhas(); ++i) {
        itens.Posiciona(i);
        presentes.insert(itens.Inteiro(QStringLiteral("PK_ITEMPEDIDONOTA")));
    }
    QStringList faltas;
    TNfeVisao linhas = todos;
    for (int i = 0; i < linhas.Linhas(); ++i) {
        linhas.Posiciona(i);
        if (presentes.contains(linhas.Inteiro(QStringLiteral("PK_ITEMPEDIDONOTA"))))
            continue;
        QStringList causas;
        if (linhas.Texto(QStringLiteral("TEM_IMPOSTO")).isEmpty())
            causas << nfespedhandle::CausaImposto;
        if (linhas.Texto(QStringLiteral("TEM_PRODUTO")).isEmpty())
            causas << nfespedhandle::CausaProduto;
        if (linhas.Texto(QStringLiteral("TEM_CLASSIFICACAO")).isEmpty())
            causas << nfespedhandle::CausaClassificacao;
        if (linhas.Texto(QStringLiteral("TEM_FORMULA")).isEmpty())
            causas << nfespedhandle::CausaFormula;
        else if (linhas.Texto(QStringLiteral("TEM_ALIQUOTA")).isEmpty())
            causas << QStringLiteral("Estado destino %1 não existente na Classificação de ICMS")
                          .arg(linhas.Texto(QStringLiteral("FK_UF")).trimmed());
        faltas << QStringLiteral(" - Item %1 (%2): %3")
                      .arg(linhas.Texto(QStringLiteral("NUMEROITEM")), linhas.Texto(QStringLiteral("FK_PRODUTO")).trimmed(),
                           causas.join(QStringLiteral(", ")));
    }
    if (faltas.isEmpty() && !m_itens.Vazia())
        return;
    if (faltas.isEmpty())
        throw EKxError(QStringLiteral("Não foram encontrados itens para a NF-e. Possíveis causas: \r\n"
                                      " - Estado destino não existente na Classificação de ICMS \r\n"
                                      " - Estado destino não existente na Classificação Fiscal  \r\n"
                                      " - Endereço de faturamento do Destinatário não definido  "));
    throw EKxError(QStringLiteral("-Itens da nota sem os dados da NF-e:\r\n") + faltas.join(QStringLiteral("\r\n")));
}

QString TNfeSpedHandle::ProdutoHistoricoDoPrimeiroItem()
{
    if (m_itens.Vazia())
        return QString();
    m_itens.Posiciona(0);
    qint64 item = m_itens.Inteiro(QStringLiteral("PK_ITEMPEDIDONOTA"));
    if (CfopDevolucao(m_itens.Texto(QStringLiteral("FK_CFOP"))))
        item = Le(TNfeSpedDao::SqlItemNotaDestino(item)).Inteiro(QStringLiteral("FK_ITEMNOTADEST"));
    if (!item)
        return QString();
    const QString contrato = Le(TNfeSpedDao::SqlProdutoHistoricoContrato(item)).Texto(QStringLiteral("FK_PRODUTO")).trimmed();
    if (!contrato.isEmpty())
        return contrato;
    return Le(TNfeSpedDao::SqlProdutoHistoricoPedido(item)).Texto(QStringLiteral("FK_PRODUTO")).trimmed();
}

// ---------------------------------------------------------------- lists

namespace nfespedhandle {

TKxDataSet* AbreLista(std::unique_ptr<TKxDataSet>& lista, const TSqlComando& comando)
{
    if (!lista)
        lista = std::make_unique<TKxDataSet>();
    comando.AplicaEm(lista.get());
    lista->Open();
    return lista.get();
}

}  // namespace nfespedhandle

TKxDataSet* TNfeSpedHandle::ListaNotasEnvio(qint64 pkNota, int filtroCliente)
{
    return nfespedhandle::AbreLista(
        m_listaEnvio, TNfeSpedDao::SqlNotasEnvio(pkNota, filtroCliente, InicioLista, FimLista, DestinatarioLista));
}

TKxDataSet* TNfeSpedHandle::ListaNotasRetorno(qint64 pkNota)
{
    return nfespedhandle::AbreLista(m_listaRetorno, TNfeSpedDao::SqlNotasRetorno(pkNota));
}

TKxDataSet* TNfeSpedHandle::ListaNotasDanfe(qint64 pkNota, int destinatario, const QDate& de, const QDate& ate)
{
    return nfespedhandle::AbreLista(m_listaDanfe, TNfeSpedDao::SqlNotasAutorizadas(pkNota, destinatario, de, ate));
}

TKxDataSet* TNfeSpedHandle::ListaNotasXml(const QDate& de, const QDate& ate)
{
    return nfespedhandle::AbreLista(m_listaXml, TNfeSpedDao::SqlNotasComId(de, ate));
}

// ---------------------------------------------------------------- conventions

QString TNfeSpedHandle::TrataTexto(const QString& texto)
{
    QString t = texto;
    for (const QChar c : {QChar(0x00B4), QChar(u'`'), QChar(u'!'), QChar(0x00BA), QChar(0x00AA)})
        t.replace(c, u' ');
    t.replace(QStringLiteral("  "), QStringLiteral(" "));
    t.replace(QChar(0x00B0), u' ');
    t.remove(QChar(31));
    return RemoveAccents(t.toUpper());
}

bool TNfeSpedHandle::CfopDevolucao(const QString& cfop)
{
    return nfespedhandle::NaLista(nfespedhandle::CfopsDevolucao, cfop);
}

bool TNfeSpedHandle::CfopFimExportacao(const QString& cfop)
{
    return nfespedhandle::NaLista(nfespedhandle::CfopsFimExportacao, cfop);
}

QString TNfeSpedHandle::DeslocamentoUtc(const QString& uf, bool horarioVerao)
{
    const QString estado = uf.trimmed().toUpper();
    int horas = -3;
    if (estado == QLatin1String("AC"))
        horas = -5;
    else if (QStringList{QStringLiteral("AM"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("MT"),
                         QStringLiteral("MS")}
                 .contains(estado))
        horas = -4;
    if (horarioVerao)
        horas += 1;
    return QStringLiteral("-%1:00").arg(-horas, 2, 10, QChar(u'0'));
}

QString TNfeSpedHandle::DeslocamentoUtcEmpresa()
{
    TSession* sessao = RunTimeSession()->GetSession();
    const bool verao = sessao->GetConfig()->GetValue(QStringLiteral("HorarioVerao")).toString().trimmed() ==
                       QLatin1String("1");
    return DeslocamentoUtc(sessao->GetEmpresa()->GetFieldAsString(TEmpresa::fk_uf), verao);
}

QString TNfeSpedHandle::DataHora(const QDate& data, const QTime& hora, const QString& deslocamento)
{
    return data.toString(QStringLiteral("yyyy-MM-dd")) + u'T' + hora.toString(QStringLiteral("HH:mm:ss")) +
           deslocamento;
}

QString TNfeSpedHandle::Decimais(const TKxDecimal& valor, int casas)
{
    return valor.Rescaled(casas).ToString();
}

QString TNfeSpedHandle::Dinheiro(const TKxDecimal& valor)
{
    return Decimais(valor, 2);
}

QString TNfeSpedHandle::Quantidade(const TKxDecimal& valor)
{
    return Decimais(valor, 4);
}

QString TNfeSpedHandle::ValorUnitario(const TKxDecimal& valor)
{
    return Decimais(valor, 10);
}

QString TNfeSpedHandle::Peso(const TKxDecimal& valor)
{
    return Decimais(valor, 3);
}
