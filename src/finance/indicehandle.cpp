#include "indicehandle.h"

#include "consultawssettings.h"
#include "getcambiomoeda.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxhttpsclient.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "vlrindice.h"

#include "indice.h"
#include "indicedao.h"
#include "itempedidonota.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "pedidonota.h"

#include <QLocale>

#include <algorithm>

namespace indicehandle {

// The index's value on that very day; 0 when there is none.
TKxDecimal ValorNoDia(const QString& codigo, const QDate& data)
{
    if (codigo.trimmed().isEmpty() || !data.isValid())
        return {};
    auto valores = TIndiceDAO::GetValoresPeriodo(codigo, data, data);
    if (valores->IsEmpty() || valores->FieldByName(QStringLiteral("VALOR"))->IsNull())
        return {};
    return valores->FieldByName(QStringLiteral("VALOR"))->AsBCD();
}

double QuatroCasas(double valor)
{
    return TKxDecimal::FromDouble(valor, 4).ToDouble();
}

} // namespace indicehandle

TIndiceHandle::TIndiceHandle()
    : m_tabela(std::make_unique<TKxDataSet>())
{
    m_tabela->Name = QStringLiteral("IndiceMensal");
    QVector<TKxFieldDef>& defs = m_tabela->FieldDefs();
    defs.clear();
    auto campo = [&defs](const QString& nome, TFieldType tipo, int tamanho) {
        TKxFieldDef def;
        def.Name = nome;
        def.DataType = tipo;
        def.Size = tamanho;
        defs.append(def);
    };
    campo(QStringLiteral("Indice"), ftString, 5);
    campo(QStringLiteral("Periodo"), ftString, 7);
    campo(QStringLiteral("Valor"), ftFloat, 0);
    campo(QStringLiteral("Acumulado"), ftFloat, 0);
    m_tabela->CreateDataSet();
}

TIndiceHandle::~TIndiceHandle() = default;

void TIndiceHandle::SetDataSource(TKxDataSource* fonte)
{
    if (fonte)
        fonte->SetDataSet(m_tabela.get());
}

void TIndiceHandle::Limpa()
{
    m_tabela->EmptyDataSet();
}

void TIndiceHandle::CarregaValores(const QString& indice, const QDate& dataIni, const QDate& dataFim)
{
    using namespace indicehandle;
    auto meses = TIndiceDAO::GetValoresMensais(indice, true, dataIni, dataFim);
    TKxField* periodo = meses->FieldByName(QStringLiteral("PERIODO"));
    TKxField* valor = meses->FieldByName(QStringLiteral("VALOR"));
    // The months come in order: each one's accumulation is the product of the
    // factors of the months up to it.
    double acumulado = 100;
    for (meses->First(); !meses->Eof(); meses->Next()) {
        const QString anoMes = periodo->AsString();  // "yyyy/mm"
        const double valorMes = valor->IsNull() ? 0 : valor->AsFloat();
        acumulado *= 1 + valorMes / 100;
        m_tabela->Append();
        m_tabela->FieldByName(QStringLiteral("Indice"))->SetAsString(indice);
        m_tabela->FieldByName(QStringLiteral("Periodo"))->SetAsString(anoMes.mid(5, 2) + QLatin1Char('/') + anoMes.left(4));
        m_tabela->FieldByName(QStringLiteral("Valor"))->SetAsFloat(QuatroCasas(valorMes));
        m_tabela->FieldByName(QStringLiteral("Acumulado"))->SetAsFloat(QuatroCasas(acumulado - 100));
        m_tabela->Post();
    }
}

void TIndiceHandle::ConverteIndice(TItemPedidoNota* itensNota, TPedidoNota* nota, int itemKey, const QDate& data,
                                   TIndice* indice)
{
    if (!indice || !indice->Active() || indice->IsEmpty())
        return;
    const TKxDecimal valor =
        indicehandle::ValorNoDia(indice->GetFieldAsString(TIndice::pk_indice), data);
    if (!(valor > TKxDecimal()))
        return;

    if (itensNota && itensNota->LocatePK(itemKey)) {
        const TKxDecimal descontoUnitario = itensNota->GetDescontoUnitario();
        itensNota->SetFieldDecimal(TItemPedidoNota::vlrUnitario,
                                   itensNota->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario) * valor);
        if (!descontoUnitario.IsZero())
            itensNota->SetDescontoUnitario(descontoUnitario * valor);
        itensNota->CalculaTotaisItem();
    }

    if (nota) {
        // Both values are read before either percentage moves.
        const TKxDecimal desconto = nota->GetValorDesconto();
        const TKxDecimal encargo = nota->GetValorEncargoFinan();
        if (!desconto.IsZero())
            nota->SetValorDesconto(desconto * valor);
        if (!encargo.IsZero())
            nota->SetValorEncargoFinan(encargo * valor);
        for (const int coluna : {int(TPedidoNota::vlrFrete), int(TPedidoNota::vlrOutrasDesp),
                                 int(TPedidoNota::vlrSeguro)})
            nota->SetFieldMoney(coluna, nota->GetFieldAsDecimal(coluna) * valor);
    }
}

QString TIndiceHandle::CaConsultas;
const int TIndiceHandle::DeslocamentosValor[3] = {143, 148, 174};

namespace indicehandle {

QDate DataDoServidor()
{
    const auto linhas =
        kxsql::Select(TKxConnection::GetDefault(), QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"));
    return linhas.value(0).value(0).toDate();
}

// Stores one value of the index in a transaction of its own. A day (or month)
// that already has a value is left as it is: false.
bool GravaValor(const QString& indice, const QDate& data, double valor)
{
    TVlrIndice registro;
    registro.LoadNew();
    registro.Append();
    registro.SetFieldAsString(TVlrIndice::fk_indice, indice);
    registro.SetFieldAsDateTime(TVlrIndice::data, QDateTime(data, QTime(0, 0)));
    registro.SetFieldAsFloat(TVlrIndice::valor, valor);
    if (!registro.ValidaData()) {
        registro.Cancel();
        return false;
    }
    TKxTransacao transacao(TKxConnection::GetDefault());
    registro.Post();
    registro.ApplyUpdates(0);
    transacao.Commit();
    return true;
}

// The number in the ten characters at `inicio`, up to the first "<" among
// them; 0 when there is none or they are not a number.
double ValorNaPosicao(const QString& pagina, qsizetype inicio)
{
    const QString trecho = pagina.mid(inicio, 10);
    const qsizetype fim = trecho.indexOf(QLatin1Char('<'));
    if (fim < 0)
        return 0;
    bool ok = false;
    const double valor = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(trecho.left(fim).trimmed(), &ok);
    return ok ? valor : 0;
}

const char* const SiglasMeses[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                     "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

} // namespace indicehandle

void TIndiceHandle::AtualizaIndiceWeb(const QString& indice, const QDate& hoje)
{
    using namespace indicehandle;
    QString base = TConsultaWsSettings::EnderecoIndices();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString url = base + indice.trimmed().toLower() + QStringLiteral(".htm");
    if (!TKxHttpsClient::EnderecoSeguro(url))
        throw EKxError(QStringLiteral("-O endereço das páginas de índices não está configurado (https) em kova.ini, "
                                      "seção CONSULTAS, chave %1.")
                           .arg(TConsultaWsSettings::ChaveIndices));
    TKxHttpsClient cliente;
    cliente.UserAgent = TGetCambioMoeda::UserAgent;
    cliente.CaFile = CaConsultas;
    const TKxHttpsResposta resposta = cliente.Get(url);
    if (!resposta.Ok)
        throw EKxError(QStringLiteral("Não foi possível ler a página do índice %1 (%2).")
                           .arg(indice, resposta.Status ? QString::number(resposta.Status) : resposta.Erro));
    const QString pagina = QString::fromLatin1(resposta.Corpo).toUpper();

    const QDate dataServidor = hoje.isValid() ? hoje : DataDoServidor();
    auto ultima = TIndiceDAO::GetUltimaData(indice);
    const bool temValor = !ultima->IsEmpty() && !ultima->FieldByName(QStringLiteral("DATA"))->IsNull();
    QDate mes;
    int meses = 0;
    if (!temValor) {
        mes = QDate(dataServidor.year(), dataServidor.month(), 1).addMonths(-12);
        meses = 12;
    } else {
        const QDate ultimaData = ultima->FieldByName(QStringLiteral("DATA"))->AsDate();
        mes = QDate(ultimaData.year(), ultimaData.month(), 1).addMonths(1);
        // Whole average months (30.4375 days) from that month's first day.
        meses = std::max(0, int(double(mes.daysTo(dataServidor)) / 30.4375));
    }

    TKxWaitGuard espera(QStringLiteral("Carregando valores, aguarde por favor..."), meses);
    for (int i = 0; i < meses; ++i, mes = mes.addMonths(1)) {
        const QString chave = QString::fromLatin1(SiglasMeses[mes.month() - 1]) + QLatin1Char('/')
                              + QString::number(mes.year());
        const qsizetype p = pagina.indexOf(chave);
        if (p >= 0) {
            double valor = 0;
            for (int deslocamento : DeslocamentosValor) {
                valor = ValorNaPosicao(pagina, p + deslocamento);
                if (valor != 0)
                    break;
            }
            if (valor != 0)
                GravaValor(indice, mes, valor);
        }
        KxWaitStep();
    }
}

void TIndiceHandle::AtualizaIndicesMoedas(const QDate& hoje)
{
    using namespace indicehandle;
    TGetCambioMoeda cambio(CaConsultas);
    const double real = cambio.GetCotacao(QStringLiteral("vazio"), QStringLiteral("BRL"));
    const QDate dataFeed = QDate::fromString(cambio.GetData(), QStringLiteral("dd/MM/yyyy"));
    const auto indices = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("select pk_indice, siglamundial, vlrmensal, multiplicavel from allindice order by pk_indice"));
    TIndiceHandle handle;
    for (const auto& linha : indices) {
        const QString indice = kxsql::Text(linha.value(0)).trimmed();
        const QString sigla = kxsql::Text(linha.value(1)).trimmed();
        const bool mensal = kxsql::Text(linha.value(2)).trimmed() == QLatin1String("1");
        const bool multiplicavel = kxsql::Text(linha.value(3)).trimmed() == QLatin1String("1");
        if (!sigla.isEmpty() && multiplicavel) {
            // A currency the feed does not list (the euro itself) has no rate to divide by.
            const double taxa = cambio.GetCotacao(QStringLiteral("vazio"), sigla);
            if (taxa == 0 || !dataFeed.isValid())
                continue;
            GravaValor(indice, dataFeed, 1 / taxa * real);
        } else if (sigla.isEmpty() && mensal) {
            handle.AtualizaIndiceWeb(indice, hoje);
        }
    }
}
