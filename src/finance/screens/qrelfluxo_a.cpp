#include "qrelfluxo_a.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"

namespace qrelfluxoaimpl {

// Amount columns: left edge and width, millimetres.
constexpr double kColuna[] = {85, 106, 127, 148, 169};
constexpr double kLarguraValor = 21;
const char* const kCampos[] = {"ValorPago", "ValorRecebido", "ValorPagar", "ValorReceber"};
const char* const kSufixos[] = {"Pago", "Recebido", "Pagar", "Receber"};
constexpr double kLinha = 4.5;

} // namespace qrelfluxoaimpl

TQRelFluxo_A::TQRelFluxo_A()
    : TQRelFluxo(QStringLiteral("QRelFluxo_A"), QStringLiteral("Relatório de Fluxo de Caixa - Analítico"),
                 QStringLiteral("Analítico"), QPageLayout::Portrait)
{
    using qrelfluxo::kMascara;
    qRelFluxoAnalitico = new TKxDataSet;
    qRelFluxoAnalitico->Name = QStringLiteral("qRelFluxoAnalitico");
    m_relatorio.Visao().Nome = qRelFluxoAnalitico->Name;
    m_relatorio.Visao().Dados = qRelFluxoAnalitico;
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;

    TRelatorioBanda* saldos =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("cabecalhoSaldos"), 12);
    saldos->Texto(QStringLiteral("lblSaldoInicial"), QRectF(0, 0, 22, 4), QStringLiteral("Saldo Inicial: "));
    saldos->Texto(QStringLiteral("qrlSaldoInicial"), QRectF(22, 0, 30, 4), QString(), direita);
    saldos->Texto(QStringLiteral("lblSaldoFinal"), QRectF(127, 0, 20, 4), QStringLiteral("Saldo Final:"));
    saldos->Texto(QStringLiteral("qrlSaldoFinal"), QRectF(148, 0, 42, 4), QString(), direita);
    const char* titulos[] = {"DATA", "DOCUMENTO", "DESCRIÇÃO", "PAGOS", "RECEBIDOS", "À PAGAR", "À RECEBER",
                             "SALDO TOTAL"};
    const double esquerdas[] = {0, 18, 43, qrelfluxoaimpl::kColuna[0], qrelfluxoaimpl::kColuna[1], qrelfluxoaimpl::kColuna[2], qrelfluxoaimpl::kColuna[3], qrelfluxoaimpl::kColuna[4]};
    for (int i = 0; i < 8; ++i) {
        const double largura = i < 3 ? (i == 2 ? 42 : (i == 0 ? 18 : 25)) : qrelfluxoaimpl::kLarguraValor;
        TRelatorioControle* t = saldos->Texto(QStringLiteral("qrlTitulo%1").arg(i), QRectF(esquerdas[i], 6, largura, 4),
                                              QString::fromUtf8(titulos[i]), i < 3 ? Qt::AlignLeft | Qt::AlignVCenter : direita);
        t->Fonte.setBold(true);
    }
    saldos->Linha(QStringLiteral("linhaTitulos"), QRectF(0, 11, Largura(), 0));

    TRelatorioBanda* grupo =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("grupoData"), qrelfluxoaimpl::kLinha,
                                QStringLiteral("Data"));
    grupo->Dado(QStringLiteral("qrdData"), QRectF(0, 0, 18, 4), QStringLiteral("Data"))->Fonte.setBold(true);

    TRelatorioBanda* detalhe =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("detalhe"), 4);
    detalhe->Fundo = Qt::white;
    detalhe->Dado(QStringLiteral("qrdDocumento"), QRectF(18, 0, 25, 4), QStringLiteral("Documento"))->Reticencias = true;
    detalhe->Dado(QStringLiteral("qrdNome"), QRectF(43, 0, 42, 4), QStringLiteral("Nome"))->Reticencias = true;
    const char* valores[] = {"ValorPago", "ValorRecebido", "ValorPagar", "ValorReceber", "SaldoTotal"};
    for (int i = 0; i < 5; ++i)
        detalhe
            ->Dado(QStringLiteral("qrd") + QString::fromLatin1(valores[i]), QRectF(qrelfluxoaimpl::kColuna[i], 0, qrelfluxoaimpl::kLarguraValor, 4),
                   QString::fromLatin1(valores[i]), direita)
            ->Formato = kMascara;
    detalhe->AntesImprimir = [this](TRelatorioBanda& b) { Detalhe(b); };

    TRelatorioBanda* rodape =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("rodapeData"), 3 * qrelfluxoaimpl::kLinha + 1,
                                QStringLiteral("Data"));
    const char* linhas[] = {"SubTotalDiario", "InadDiaria", "TotalDiario"};
    const char* rotulos[] = {"Sub-Total Diário: ", "Inadimplência Diária: ", "Total Diário:"};
    for (int l = 0; l < 3; ++l) {
        rodape->Texto(QStringLiteral("lbl") + QString::fromLatin1(linhas[l]), QRectF(43, l * qrelfluxoaimpl::kLinha, 42, 4),
                      QString::fromUtf8(rotulos[l]), direita)
            ->Fonte.setBold(true);
        for (int c = 0; c < Colunas; ++c)
            rodape->Texto(QStringLiteral("qrl") + QString::fromLatin1(linhas[l]) + QString::fromLatin1(qrelfluxoaimpl::kSufixos[c]),
                          QRectF(qrelfluxoaimpl::kColuna[c], l * qrelfluxoaimpl::kLinha, qrelfluxoaimpl::kLarguraValor, 4), QString(), direita);
    }
    rodape->AntesImprimir = [this](TRelatorioBanda& b) { TotalizaDia(b); };

    TRelatorioBanda* resumo = m_pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("resumo"), 80);
    const char* linhasGerais[] = {"SubTotalGeral", "InadGeral", "TotalGeral"};
    const char* rotulosGerais[] = {"Sub-Total Geral Diário: ", "Inadimplência Geral:", "Total Geral:"};
    for (int l = 0; l < 3; ++l) {
        resumo->Texto(QStringLiteral("lbl") + QString::fromLatin1(linhasGerais[l]), QRectF(43, 1 + l * qrelfluxoaimpl::kLinha, 42, 4),
                      QString::fromUtf8(rotulosGerais[l]), direita)
            ->Fonte.setBold(true);
        for (int c = 0; c < Colunas; ++c)
            resumo->Texto(QStringLiteral("qrl") + QString::fromLatin1(linhasGerais[l]) + QString::fromLatin1(qrelfluxoaimpl::kSufixos[c]),
                          QRectF(qrelfluxoaimpl::kColuna[c], 1 + l * qrelfluxoaimpl::kLinha, qrelfluxoaimpl::kLarguraValor, 4), QString(), direita);
    }
    const double topoResumo = 16;
    resumo->Texto(QStringLiteral("lblResumo"), QRectF(0, topoResumo, 40, 4), QStringLiteral("RESUMO:"))->Fonte.setBold(true);
    const char* resumoRotulos[] = {"SALDO INICIAL:", "(+) Títulos a Receber em Aberto:", "(+) Títulos Recebidos:",
                                   "(+) Receitas Fixas:", "(-) Inadimplência (Receber + Recebido)",
                                   "(-) Titulos a Pagar em Aberto:", "(-) Titulos Pagos:", "(-) Despesas Fixas:",
                                   "(=) SALDO TOTAL", "(+) Aplicação:", "(=) Livre para Movimentação:"};
    for (int i = 0; i < 11; ++i) {
        const double y = topoResumo + 5 + i * qrelfluxoaimpl::kLinha;
        resumo->Texto(QStringLiteral("lblResumo%1").arg(i + 1), QRectF(10, y, 62, 4), QString::fromUtf8(resumoRotulos[i]));
        resumo->Texto(QStringLiteral("qrlResumo%1").arg(i + 1), QRectF(100, y, 30, 4), QString(), direita);
    }
    resumo->Texto(QStringLiteral("qrlPercInadimplencia"), QRectF(72, topoResumo + 5 + 4 * qrelfluxoaimpl::kLinha, 20, 4), QString());
    resumo->Texto(QStringLiteral("lblLegenda"), QRectF(0, topoResumo + 5 + 11 * qrelfluxoaimpl::kLinha + 2, 120, 4),
                  QStringLiteral("Título de previsão, em atraso (não incide no saldo total)"));
    resumo->AntesImprimir = [this](TRelatorioBanda& b) { Resumo(b); };

    m_relatorio.AoIniciar = [this] { Inicia(); };
}

TQRelFluxo_A::~TQRelFluxo_A()
{
    delete qRelFluxoAnalitico;
}

void TQRelFluxo_A::Inicia()
{
    if (!qRelFluxoAnalitico->Active())
        qRelFluxoAnalitico->CreateDataSet();
    for (int c = 0; c < Colunas; ++c)
        m_dia[c] = m_inadDia[c] = m_geral[c] = m_inadGeral[c] = 0;
    m_receberAberto = m_recebidos = m_pagarAberto = m_receitasFixas = m_despesasFixas = m_inadimplencia = 0;
    m_hoje = DataServidor.isValid() ? DataServidor : GetDefaultConnection()->DATE();
    Controle(QStringLiteral("qrlSaldoInicial"))->Texto = qrelfluxo::Valor(SaldoInicial);
    Controle(QStringLiteral("qrlSaldoFinal"))->Texto = qrelfluxo::Valor(SaldoFinal);
    for (int c = 0; c < Colunas; ++c)
        Controle(QStringLiteral("qrlInadDiaria") + QString::fromLatin1(qrelfluxoaimpl::kSufixos[c]))->Texto.clear();
    EscreveCabecalho();
}

void TQRelFluxo_A::Detalhe(TRelatorioBanda& banda)
{
    TKxDataSet* ds = qRelFluxoAnalitico;
    const bool vencido = ds->FieldByName(QStringLiteral("Data"))->AsDate() < m_hoje;
    const QColor cor = vencido ? QColor(Qt::gray) : QColor(Qt::black);
    banda.Controle(QStringLiteral("qrdValorPagar"))->Cor = cor;
    banda.Controle(QStringLiteral("qrdValorReceber"))->Cor = cor;

    const QString tipo = ds->FieldByName(QStringLiteral("TipoMovto"))->AsString();
    const int situacao = ds->FieldByName(QStringLiteral("FK_Situacao"))->AsInteger();
    const bool liquidado = situacao == 9 || situacao == 10;
    if (tipo == QLatin1String("E")) {
        if (liquidado)
            m_recebidos += qrelfluxo::Numero(ds, QStringLiteral("ValorRecebido"));
        else
            m_receberAberto += qrelfluxo::Numero(ds, QStringLiteral("ValorReceber"));
    } else if (tipo == QLatin1String("S") && !liquidado) {
        m_pagarAberto += qrelfluxo::Numero(ds, QStringLiteral("ValorPagar"));
    }
    for (int c = 0; c < Colunas; ++c)
        m_dia[c] += qrelfluxo::Numero(ds, QString::fromLatin1(qrelfluxoaimpl::kCampos[c]));
}

void TQRelFluxo_A::TotalizaDia(TRelatorioBanda& banda)
{
    using qrelfluxo::Valor;
    auto controle = [&banda](const QString& linha, int c) {
        return banda.Controle(QStringLiteral("qrl") + linha + QString::fromLatin1(qrelfluxoaimpl::kSufixos[c]));
    };
    const bool diaria = InadimplenciaDiaria;
    banda.Altura = diaria ? 3 * qrelfluxoaimpl::kLinha + 1 : qrelfluxoaimpl::kLinha + 1;
    for (const char* nome : {"lblSubTotalDiario", "lblInadDiaria"})
        banda.Controle(QString::fromLatin1(nome))->Visivel = diaria;
    for (int c = 0; c < Colunas; ++c) {
        controle(QStringLiteral("SubTotalDiario"), c)->Visivel = diaria;
        controle(QStringLiteral("InadDiaria"), c)->Visivel = diaria && (c == Recebido || c == Receber);
    }
    // Without the daily delinquency the totals row moves up to the first.
    const double yTotal = diaria ? 2 * qrelfluxoaimpl::kLinha : 0;
    banda.Controle(QStringLiteral("lblTotalDiario"))->Posicao.moveTop(yTotal);
    for (int c = 0; c < Colunas; ++c)
        controle(QStringLiteral("TotalDiario"), c)->Posicao.moveTop(yTotal);

    if (diaria) {
        for (int c = 0; c < Colunas; ++c)
            controle(QStringLiteral("SubTotalDiario"), c)->Texto = Valor(m_dia[c]);
        for (int c : {Recebido, Receber}) {
            m_inadDia[c] = m_dia[c] * PercInadimplencia / 100.0;
            controle(QStringLiteral("InadDiaria"), c)->Texto = Valor(m_inadDia[c]);
            m_inadGeral[c] += m_inadDia[c];
        }
    }
    for (int c = 0; c < Colunas; ++c) {
        const double total = m_dia[c] - m_inadDia[c];
        controle(QStringLiteral("TotalDiario"), c)->Texto = Valor(total);
        m_geral[c] += total;
        Controle(QStringLiteral("qrlTotalGeral") + QString::fromLatin1(qrelfluxoaimpl::kSufixos[c]))->Texto = Valor(m_geral[c]);
        m_dia[c] = m_inadDia[c] = 0;
    }
}

void TQRelFluxo_A::Resumo(TRelatorioBanda& banda)
{
    using qrelfluxo::Valor;
    const bool diaria = InadimplenciaDiaria;
    for (const char* nome : {"lblSubTotalGeral", "lblInadGeral"})
        banda.Controle(QString::fromLatin1(nome))->Visivel = diaria;
    const double yTotal = 1 + (diaria ? 2 * qrelfluxoaimpl::kLinha : 0);
    banda.Controle(QStringLiteral("lblTotalGeral"))->Posicao.moveTop(yTotal);
    for (int c = 0; c < Colunas; ++c) {
        const QString sufixo = QString::fromLatin1(qrelfluxoaimpl::kSufixos[c]);
        TRelatorioControle* sub = banda.Controle(QStringLiteral("qrlSubTotalGeral") + sufixo);
        sub->Visivel = diaria;
        sub->Texto = Valor(m_geral[c]);
        TRelatorioControle* inad = banda.Controle(QStringLiteral("qrlInadGeral") + sufixo);
        inad->Visivel = diaria && (c == Recebido || c == Receber);
        inad->Texto = Valor(m_inadGeral[c]);
        TRelatorioControle* total = banda.Controle(QStringLiteral("qrlTotalGeral") + sufixo);
        total->Posicao.moveTop(yTotal);
        total->Texto = Valor(m_geral[c]);
    }
    m_inadimplencia = (m_recebidos + m_geral[Receber]) * PercInadimplencia / 100.0;
    const double valores[] = {SaldoInicial,    m_geral[Receber], m_recebidos,     m_receitasFixas,
                              m_inadimplencia, m_pagarAberto,    m_geral[Pago],   m_despesasFixas,
                              SaldoFinal,      Aplicacao,        SaldoFinal + Aplicacao};
    for (int i = 0; i < 11; ++i)
        banda.Controle(QStringLiteral("qrlResumo%1").arg(i + 1))->Texto = Valor(valores[i]);
    banda.Controle(QStringLiteral("qrlPercInadimplencia"))->Texto =
        QStringLiteral("(") + Valor(PercInadimplencia) + QStringLiteral("%)");

    // A rerun from the preview starts from zero.
    for (int c = 0; c < Colunas; ++c)
        m_dia[c] = m_inadDia[c] = m_geral[c] = m_inadGeral[c] = 0;
    m_receberAberto = m_recebidos = m_pagarAberto = m_receitasFixas = m_despesasFixas = 0;
}
