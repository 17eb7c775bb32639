#include "qrelfluxo_sb.h"

#include "kxdataset.h"
#include "kxfield.h"

namespace qrelfluxosbimpl {

const char* const kCampos[] = {"ValorPagar", "ValorPago", "ValorReceber", "ValorRecebido"};
constexpr double kLarguraValor = 22;

} // namespace qrelfluxosbimpl

TQRelFluxo_SB::TQRelFluxo_SB()
    : TQRelFluxo_SB(QStringLiteral("QRelFluxo_SB"), QStringLiteral("Relatório de Fluxo de Caixa - Sintético por Banco"),
                    QStringLiteral("Sintético por Banco"), true)
{
}

TQRelFluxo_SB::TQRelFluxo_SB(const QString& nome, const QString& titulo, const QString& tipo, bool porBanco)
    : TQRelFluxo(nome, titulo, tipo, QPageLayout::Portrait)
    , m_porBanco(porBanco)
{
    using qrelfluxo::kMascara;
    m_dados = new TKxDataSet;
    m_dados->Name = porBanco ? QStringLiteral("qRelFluxoSinteticoBanco") : QStringLiteral("qRelFluxoSinteticoDiario");
    m_relatorio.Visao().Nome = m_dados->Name;
    m_relatorio.Visao().Dados = m_dados;
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    const double largura = Largura();
    // Amount columns from the right edge: the four amounts and the balance.
    auto x = [&](int i) { return largura - (5 - i) * qrelfluxosbimpl::kLarguraValor; };

    TRelatorioBanda* saldos =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("cabecalhoSaldos"), 12);
    if (porBanco) {
        saldos->Texto(QStringLiteral("lblSaldoAnterior"), QRectF(0, 0, 50, 4), QStringLiteral("Saldo Anterior ao Período: "));
        saldos->Texto(QStringLiteral("qrlSaldoAnteriorPagar"), QRectF(x(0), 0, qrelfluxosbimpl::kLarguraValor, 4), QString(), direita);
        saldos->Texto(QStringLiteral("qrlSaldoAnteriorReceber"), QRectF(x(2), 0, qrelfluxosbimpl::kLarguraValor, 4), QString(), direita);
        saldos->Texto(QStringLiteral("qrlSaldoAnteriorTotal"), QRectF(x(4), 0, qrelfluxosbimpl::kLarguraValor, 4), QString(), direita);
    } else {
        saldos->Texto(QStringLiteral("lblSaldoInicial"), QRectF(0, 0, 22, 4), QStringLiteral("Saldo Inicial: "));
        saldos->Texto(QStringLiteral("QRLblSaldoInicial"), QRectF(22, 0, 30, 4), QString(), direita);
        saldos->Texto(QStringLiteral("lblSaldoFinal"), QRectF(x(2), 0, 20, 4), QStringLiteral("Saldo Final:"));
        saldos->Texto(QStringLiteral("QRLblSaldoFinal"), QRectF(x(3), 0, 2 * qrelfluxosbimpl::kLarguraValor, 4), QString(), direita);
    }
    const QStringList titulos = porBanco
        ? QStringList{QStringLiteral("DATA"), QStringLiteral("BANCO"), QStringLiteral("HISTÓRICO")}
        : QStringList{QStringLiteral("DATA")};
    const double esquerdas[] = {0, 18, 34};
    for (int i = 0; i < titulos.size(); ++i)
        saldos->Texto(QStringLiteral("qrlTitulo%1").arg(i), QRectF(esquerdas[i], 6, 16, 4), titulos.at(i))
            ->Fonte.setBold(true);
    const char* valores[] = {"VALOR PAGAR", "VALOR PAGO", "VALOR RECEBER", "VALOR RECEBIDO", nullptr};
    for (int i = 0; i < 5; ++i)
        saldos
            ->Texto(QStringLiteral("qrlTituloValor%1").arg(i), QRectF(x(i), 6, qrelfluxosbimpl::kLarguraValor, 4),
                    valores[i] ? QString::fromLatin1(valores[i])
                               : (porBanco ? QStringLiteral("DEFÍCIT/SUPERÁVIT") : QStringLiteral("SALDO TOTAL")),
                    direita)
            ->Fonte.setBold(true);
    saldos->Linha(QStringLiteral("linhaTitulos"), QRectF(0, 11, largura, 0));

    TRelatorioBanda* detalhe = m_pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("detalhe"), 4);
    detalhe->Dado(QStringLiteral("qrdData"), QRectF(0, 0, 18, 4), QStringLiteral("Data"));
    if (porBanco) {
        detalhe->Dado(QStringLiteral("qrdBanco"), QRectF(18, 0, 16, 4), QStringLiteral("FK_Bancos"));
        detalhe->Dado(QStringLiteral("qrdHistorico"), QRectF(34, 0, x(0) - 34, 4), QStringLiteral("Historico"))
            ->Reticencias = true;
    }
    for (int i = 0; i < 4; ++i)
        detalhe
            ->Dado(QStringLiteral("qrd") + QString::fromLatin1(qrelfluxosbimpl::kCampos[i]), QRectF(x(i), 0, qrelfluxosbimpl::kLarguraValor, 4),
                   QString::fromLatin1(qrelfluxosbimpl::kCampos[i]), direita)
            ->Formato = kMascara;
    detalhe->Texto(QStringLiteral("qrlSaldo"), QRectF(x(4), 0, qrelfluxosbimpl::kLarguraValor, 4), QString(), direita);
    detalhe->AntesImprimir = [this](TRelatorioBanda& b) { Detalhe(b); };

    TRelatorioBanda* resumo = m_pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("resumo"), 6);
    resumo->Linha(QStringLiteral("linhaResumo"), QRectF(0, 0.5, largura, 0));
    resumo->Texto(QStringLiteral("lblTotais"), QRectF(0, 1.5, x(0), 4),
                  porBanco ? QStringLiteral("TOTAIS DO PERÍODO SELECIONADO: ") : QStringLiteral("Total do Período"))
        ->Fonte.setBold(true);
    for (int i = 0; i < 4; ++i)
        resumo->Texto(QStringLiteral("qrlTotal") + QString::fromLatin1(qrelfluxosbimpl::kCampos[i]), QRectF(x(i), 1.5, qrelfluxosbimpl::kLarguraValor, 4),
                      QString(), direita);
    resumo->AntesImprimir = [this](TRelatorioBanda& b) { Resumo(b); };

    m_relatorio.AoIniciar = [this] { Inicia(); };
}

TQRelFluxo_SB::~TQRelFluxo_SB()
{
    delete m_dados;
}

void TQRelFluxo_SB::Inicia()
{
    using qrelfluxo::Valor;
    if (!m_dados->Active())
        m_dados->CreateDataSet();
    m_linha = 0;
    for (double& s : m_somas)
        s = 0;
    m_saldo = SaldoAnteriorReceber - SaldoAnteriorPagar;
    if (m_porBanco) {
        Controle(QStringLiteral("qrlSaldoAnteriorPagar"))->Texto = Valor(SaldoAnteriorPagar);
        Controle(QStringLiteral("qrlSaldoAnteriorReceber"))->Texto = Valor(SaldoAnteriorReceber);
        Controle(QStringLiteral("qrlSaldoAnteriorTotal"))->Texto = Valor(m_saldo);
    }
    EscreveCabecalho();
}

void TQRelFluxo_SB::Detalhe(TRelatorioBanda& banda)
{
    banda.Fundo = m_linha++ % 2 == 0 ? QColor(Qt::white) : qrelfluxo::Cinza();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = qrelfluxo::Numero(m_dados, QString::fromLatin1(qrelfluxosbimpl::kCampos[i]));
        m_somas[i] += v[i];
    }
    m_saldo += v[3] + v[2] - v[1] - v[0];
    banda.Controle(QStringLiteral("qrlSaldo"))->Texto = qrelfluxo::Valor(m_saldo);
}

void TQRelFluxo_SB::Resumo(TRelatorioBanda& banda)
{
    for (int i = 0; i < 4; ++i) {
        banda.Controle(QStringLiteral("qrlTotal") + QString::fromLatin1(qrelfluxosbimpl::kCampos[i]))->Texto = qrelfluxo::Valor(m_somas[i]);
        m_somas[i] = 0;
    }
}

TQRelFluxo_SD::TQRelFluxo_SD()
    : TQRelFluxo_SB(QStringLiteral("QRelFluxo_SD"), QStringLiteral("Relatório de Fluxo de Caixa - Sintético Diário"),
                    QStringLiteral("Sintético Diário"), false)
{
}
