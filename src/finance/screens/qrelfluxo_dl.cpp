#include "qrelfluxo_dl.h"

#include "kxdataset.h"
#include "kxfield.h"

namespace qrelfluxodlimpl {

const char* const kValores[] = {"ValorDebito",      "ValorCreditoReal", "ValorCreditoPrev", "ValorCreditoEfet",
                                "ValorDuplAberto",  "ValorSaldoReal",   "ValorSaldoEfet"};
constexpr double kLarguraValor = 20;

QString SimNao(const QString& flag)
{
    return flag == QLatin1String("S") ? QStringLiteral("Sim") : QStringLiteral("Não");
}

} // namespace qrelfluxodlimpl

TQRelFluxo_DL::TQRelFluxo_DL()
    : TQRelFluxo(QStringLiteral("QRelFluxo_DL"), QStringLiteral("Relatório de Fluxo de Distribuição de Lucros"),
                 QStringLiteral("Distribuição de Lucros"), QPageLayout::Landscape)
{
    using qrelfluxo::kMascara;
    qFluxoAnalitico_DL = new TKxDataSet;
    qFluxoAnalitico_DL->Name = QStringLiteral("qFluxoAnalitico_DL");
    m_relatorio.Visao().Nome = qFluxoAnalitico_DL->Name;
    m_relatorio.Visao().Dados = qFluxoAnalitico_DL;
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    const double largura = Largura();
    auto x = [&](int i) { return largura - (7 - i) * qrelfluxodlimpl::kLarguraValor; };
    // Data, Evento, Descrição, Apropriação, Centro Custo, D.Lucro, D.Fixa.
    const double esquerdas[] = {0, 17, 35, 75, 100, 120, 130};
    const double larguras[] = {17, 18, 40, 25, 20, 10, 10};

    TRelatorioBanda* saldos =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("cabecalhoSaldos"), 12);
    saldos->Texto(QStringLiteral("lblSaldoInicial"), QRectF(0, 0, 22, 4), QStringLiteral("Saldo Inicial: "));
    saldos->Texto(QStringLiteral("qrlSaldoInicial"), QRectF(22, 0, 30, 4), QString(), direita);
    saldos->Texto(QStringLiteral("lblSaldoFinal"), QRectF(x(4), 0, 20, 4), QStringLiteral("Saldo Final:"));
    saldos->Texto(QStringLiteral("qrlSaldoFinal"), QRectF(x(5), 0, 2 * qrelfluxodlimpl::kLarguraValor, 4), QString(), direita);
    const char* titulos[] = {"Data", "Evento", "Descrição", "Apropriação", "Centro Custo", "D.Lucro", "D.Fixa"};
    for (int i = 0; i < 7; ++i)
        saldos->Texto(QStringLiteral("qrlTitulo%1").arg(i), QRectF(esquerdas[i], 6, larguras[i], 4),
                      QString::fromUtf8(titulos[i]))
            ->Fonte.setBold(true);
    const char* titulosValor[] = {"Débito", "Créd.Real", "Créd.Prev.", "Créd.Efet.", "Dupl.Aberto", "Sd.Real",
                                  "Sd.Efetivo"};
    for (int i = 0; i < 7; ++i)
        saldos->Texto(QStringLiteral("qrlTituloValor%1").arg(i), QRectF(x(i), 6, qrelfluxodlimpl::kLarguraValor, 4),
                      QString::fromUtf8(titulosValor[i]), direita)
            ->Fonte.setBold(true);
    saldos->Linha(QStringLiteral("linhaTitulos"), QRectF(0, 11, largura, 0));

    // The group on the date only restarts the shading: no header is printed
    // and its footer is empty.
    TRelatorioBanda* grupo = m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("grupoData"),
                                                     0, QStringLiteral("Data"));
    grupo->AntesImprimir = [this](TRelatorioBanda&) { m_linha = 0; };
    m_pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("rodapeData"), 0, QStringLiteral("Data"));

    TRelatorioBanda* detalhe = m_pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("detalhe"), 4);
    detalhe->Dado(QStringLiteral("qrdData"), QRectF(esquerdas[0], 0, larguras[0], 4), QStringLiteral("Data"));
    detalhe->Texto(QStringLiteral("qrlEvento"), QRectF(esquerdas[1], 0, larguras[1], 4), QString());
    detalhe->Texto(QStringLiteral("qrlDescricao"), QRectF(esquerdas[2], 0, larguras[2], 4), QString())->Reticencias = true;
    detalhe->Dado(QStringLiteral("qrdApropriacao"), QRectF(esquerdas[3], 0, larguras[3], 4), QStringLiteral("Apropriacao"))
        ->Reticencias = true;
    detalhe->Dado(QStringLiteral("qrdCentroCusto"), QRectF(esquerdas[4], 0, larguras[4], 4), QStringLiteral("CentroCusto"))
        ->Reticencias = true;
    detalhe->Texto(QStringLiteral("qrlDistribLucros"), QRectF(esquerdas[5], 0, larguras[5], 4), QString());
    detalhe->Texto(QStringLiteral("qrlDespFixa"), QRectF(esquerdas[6], 0, larguras[6], 4), QString());
    for (int i = 0; i < 7; ++i)
        detalhe
            ->Dado(QStringLiteral("qrd") + QString::fromLatin1(qrelfluxodlimpl::kValores[i]), QRectF(x(i), 0, qrelfluxodlimpl::kLarguraValor, 4),
                   QString::fromLatin1(qrelfluxodlimpl::kValores[i]), direita)
            ->Formato = kMascara;
    detalhe->AntesImprimir = [this](TRelatorioBanda& b) { Detalhe(b); };

    m_pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("resumo"), 0);
    m_relatorio.AoIniciar = [this] { Inicia(); };
}

TQRelFluxo_DL::~TQRelFluxo_DL()
{
    delete qFluxoAnalitico_DL;
}

void TQRelFluxo_DL::Inicia()
{
    if (!qFluxoAnalitico_DL->Active())
        qFluxoAnalitico_DL->CreateDataSet();
    m_linha = 0;
    Controle(QStringLiteral("qrlSaldoInicial"))->Texto = qrelfluxo::Valor(SaldoInicial);
    Controle(QStringLiteral("qrlSaldoFinal"))->Texto = qrelfluxo::Valor(SaldoFinal);
    EscreveCabecalho();
}

void TQRelFluxo_DL::Detalhe(TRelatorioBanda& banda)
{
    banda.Fundo = m_linha++ % 2 == 0 ? QColor(Qt::white) : qrelfluxo::Cinza();
    for (const auto& controle : banda.Controles())
        controle->Visivel = true;
    TKxDataSet* ds = qFluxoAnalitico_DL;
    const QString tipo = ds->FieldByName(QStringLiteral("TipoMovto"))->AsString();
    const bool titulo = tipo == QLatin1String("C") || tipo == QLatin1String("D");
    const bool total = tipo == QLatin1String("ST");
    const bool distribuicao = tipo == QLatin1String("DI");
    auto controle = [&banda](const char* nome) { return banda.Controle(QString::fromLatin1(nome)); };

    controle("qrlEvento")->Texto = tipo == QLatin1String("C")    ? QStringLiteral("Receita")
                                   : tipo == QLatin1String("D")  ? QStringLiteral("Despesa")
                                   : tipo == QLatin1String("SI") ? QStringLiteral("Saldo Inicial")
                                                                 : QString();
    controle("qrdData")->Visivel = titulo;
    controle("qrlDescricao")->Texto = total          ? QStringLiteral("Total")
                                      : distribuicao ? QStringLiteral("Distribuição")
                                                     : ds->FieldByName(QStringLiteral("Descricao"))->AsString();
    controle("qrlDistribLucros")->Texto = titulo ? qrelfluxodlimpl::SimNao(ds->FieldByName(QStringLiteral("DistribLucros"))->AsString()) : QString();
    controle("qrlDespFixa")->Texto = titulo ? qrelfluxodlimpl::SimNao(ds->FieldByName(QStringLiteral("DespFixa"))->AsString()) : QString();
    for (const char* nome : {"qrdValorCreditoReal", "qrdValorCreditoPrev"})
        controle(nome)->Visivel = !distribuicao;
    for (const char* nome : {"qrdValorDuplAberto", "qrdValorSaldoReal", "qrdValorSaldoEfet"})
        controle(nome)->Visivel = !total && !distribuicao;
}
