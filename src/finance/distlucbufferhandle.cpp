#include "distlucbufferhandle.h"

#include "findistluc.h"
#include "finfluxotitulos.h"
#include "movctadao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxvalues.h"
#include "kxwaitsink.h"

#include <QMap>
#include <QVector>

#include <algorithm>

namespace distlucbufferhandle {

std::unique_ptr<TKxDataSet> Tabela(const QString& nome, const QVector<std::pair<QString, TFieldType>>& campos)
{
    auto ds = std::make_unique<TKxDataSet>();
    ds->Name = nome;
    QVector<TKxFieldDef>& defs = ds->FieldDefs();
    defs.clear();
    for (const auto& [campo, tipo] : campos) {
        TKxFieldDef def;
        def.Name = campo;
        def.DataType = tipo;
        def.Size = tipo == ftString ? (campo == QLatin1String("Descritivo") ? 55 : campo == QLatin1String("Nome") ? 100 : 1) : 0;
        defs.append(def);
    }
    ds->CreateDataSet();
    return ds;
}

TKxDecimal Decimal(TKxField* f)
{
    if (!f || f->IsNull())
        return TKxDecimal(0, 4);
    const QVariant v = f->Value();
    if (v.userType() == qMetaTypeId<TKxDecimal>())
        return v.value<TKxDecimal>();
    TKxDecimal d;
    if (!TKxDecimal::TryParse(v.toString(), &d))
        d = TKxDecimal::FromDouble(v.toDouble(), 6);
    return d;
}

// One movement as the distribution counts it.
struct TMovimento {
    QString Tipo;
    TKxDecimal Valor;
    bool Distribui = false;
};

// The distribution mark of the first title the settlement behind the
// movement settled; none when the movement comes from no settlement.
QString MarcaDoTitulo(int origem, qint64 baixa, const QString& tipo)
{
    // Only a settlement's key names its titles: another origin's key would
    // point at an unrelated settlement.
    TSqlComando comando;
    if (origem == 50 && tipo != QLatin1String("D"))
        comando = TFinFluxoTitulos::SqlTitulosBaixaReceber(baixa);
    else if (origem == 60 && tipo == QLatin1String("D"))
        comando = TFinFluxoTitulos::SqlTitulosBaixaPagar(baixa);
    else
        return {};
    auto titulos = comando.CriaQuery();
    titulos->Open();
    const QString marca = titulos->IsEmpty() ? QString()
                                             : titulos->FieldByName(QStringLiteral("DISTRIBUICAOLUCROS"))->AsString().trimmed();
    titulos->Close();
    return marca;
}

double DuasCasas(const TKxDecimal& valor)
{
    return RoundByMask(QStringLiteral("########0.00"), valor.ToDouble());
}

} // namespace distlucbufferhandle

TDistLucBufferHandle::TDistLucBufferHandle()
{
    using distlucbufferhandle::Tabela;
    m_totais = Tabela(QStringLiteral("Totais"), {{QStringLiteral("Pagamentos"), ftFloat},
                                                 {QStringLiteral("Recebimentos"), ftFloat},
                                                 {QStringLiteral("PagamentosSemDist"), ftFloat},
                                                 {QStringLiteral("RecebimentosSemDist"), ftFloat}});
    m_rateio = Tabela(QStringLiteral("Rateio"), {{QStringLiteral("Ordem"), ftInteger},
                                                 {QStringLiteral("Descritivo"), ftString},
                                                 {QStringLiteral("Percentual"), ftFloat},
                                                 {QStringLiteral("VlrPartic"), ftFloat},
                                                 {QStringLiteral("VlrAcum"), ftFloat},
                                                 {QStringLiteral("AbaterTotal"), ftString}});
    m_empresas = Tabela(QStringLiteral("Empresas"), {{QStringLiteral("Codigo"), ftInteger},
                                                     {QStringLiteral("Nome"), ftString}});
}

TDistLucBufferHandle::~TDistLucBufferHandle() = default;

TKxField* TDistLucBufferHandle::CampoTotais(const QString& nome) const
{
    return m_totais->FieldByName(nome);
}

TKxField* TDistLucBufferHandle::CampoRateio(const QString& nome) const
{
    return m_rateio->FieldByName(nome);
}

void TDistLucBufferHandle::Limpa()
{
    m_totais->EmptyDataSet();
    m_rateio->EmptyDataSet();
}

void TDistLucBufferHandle::Processa(const QString& empresas)
{
    using namespace distlucbufferhandle;
    Limpa();
    // By movement key: a movement split over appropriations comes back once
    // per appropriation description and still counts once.
    QMap<qint64, TMovimento> buffer;
    {
        const TSqlComando comando =
            TMovCtaDAO::SqlMovDistribuicaoLucros(empresas, QString(), DataInicial, DataFinal, false);
        auto mov = comando.CriaQuery();
        mov->Open();
        TKxWaitGuard espera(QStringLiteral("Processando Movimentação de Contas Correntes"), mov->RecordCount());
        TKxField* chave = mov->FieldByName(QStringLiteral("PK_MOVCTACORR"));
        TKxField* tipo = mov->FieldByName(QStringLiteral("TIPOMOVTO"));
        TKxField* valor = mov->FieldByName(QStringLiteral("VALORMOVTO"));
        TKxField* marca = mov->FieldByName(QStringLiteral("DISTRIBUICAOLUCROS"));
        TKxField* origem = mov->FieldByName(QStringLiteral("FK_ORIGEMDOC"));
        TKxField* origemId = mov->FieldByName(QStringLiteral("FK_ORIGEMDOCID"));
        for (mov->First(); !mov->Eof(); mov->Next()) {
            const qint64 k = chave->AsLargeInt();
            if (!buffer.contains(k)) {
                TMovimento m;
                m.Tipo = tipo->AsString().trimmed();
                m.Valor = Decimal(valor);
                const QString doTitulo = MarcaDoTitulo(origem->AsInteger(), origemId->AsLargeInt(), m.Tipo);
                m.Distribui = doTitulo == QLatin1String("1") || marca->AsString().trimmed() == QLatin1String("1");
                buffer.insert(k, m);
            }
            KxWaitStep();
        }
    }

    TKxDecimal pagamentos(0, 4), recebimentos(0, 4), pagamentosSem(0, 4), recebimentosSem(0, 4);
    for (const TMovimento& m : buffer) {
        const bool debito = m.Tipo == QLatin1String("D");
        if (m.Distribui)
            (debito ? pagamentos : recebimentos) += m.Valor;
        else
            (debito ? pagamentosSem : recebimentosSem) += m.Valor;
    }
    TKxDecimal base = recebimentos - pagamentos;

    {
        const TSqlComando comando = TFinDistLucDAO::SqlDistribuicaoLucro(empresas);
        auto regras = comando.CriaQuery();
        regras->Open();
        struct TRegra {
            int Ordem;
            QString Descritivo;
            TKxDecimal Percentual;
            bool Abate;
        };
        QVector<TRegra> lista;
        for (regras->First(); !regras->Eof(); regras->Next())
            lista.append({regras->FieldByName(QStringLiteral("ORDEM"))->AsInteger(),
                          regras->FieldByName(QStringLiteral("DESCRITIVO"))->AsString(),
                          Decimal(regras->FieldByName(QStringLiteral("PERCENTUAL"))),
                          regras->FieldByName(QStringLiteral("ABATERTOTAL"))->AsString().trimmed() == QLatin1String("1")});
        std::stable_sort(lista.begin(), lista.end(), [](const TRegra& a, const TRegra& b) { return a.Ordem < b.Ordem; });
        TKxWaitGuard espera(QStringLiteral("Processando Rateio (repartição da diferença)"), lista.size());
        if (base.Sign() > 0) {
            for (const TRegra& r : lista) {
                const TKxDecimal parte = r.Percentual * base / TKxDecimal::FromInt(100);
                m_rateio->Append();
                m_rateio->FieldByName(QStringLiteral("Ordem"))->SetAsInteger(r.Ordem);
                m_rateio->FieldByName(QStringLiteral("Descritivo"))->SetAsString(r.Descritivo.left(55));
                m_rateio->FieldByName(QStringLiteral("AbaterTotal"))->SetAsString(r.Abate ? QStringLiteral("S")
                                                                                            : QStringLiteral("N"));
                m_rateio->FieldByName(QStringLiteral("VlrAcum"))->SetAsFloat(base.ToDouble());
                m_rateio->FieldByName(QStringLiteral("Percentual"))->SetAsFloat(r.Percentual.ToDouble());
                m_rateio->FieldByName(QStringLiteral("VlrPartic"))->SetAsFloat(parte.ToDouble());
                if (r.Abate)
                    base -= parte;
                m_rateio->Post();
                KxWaitStep();
            }
        }
    }

    m_totais->Append();
    m_totais->FieldByName(QStringLiteral("Pagamentos"))->SetAsFloat(DuasCasas(pagamentos));
    m_totais->FieldByName(QStringLiteral("Recebimentos"))->SetAsFloat(DuasCasas(recebimentos));
    m_totais->FieldByName(QStringLiteral("PagamentosSemDist"))->SetAsFloat(DuasCasas(pagamentosSem));
    m_totais->FieldByName(QStringLiteral("RecebimentosSemDist"))->SetAsFloat(DuasCasas(recebimentosSem));
    m_totais->Post();
}
