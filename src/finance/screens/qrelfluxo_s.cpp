#include "qrelfluxo_s.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"

namespace qrelfluxosimpl {

const QString kMascaraColuna = QStringLiteral("#,##0.00");
constexpr double kDescricao = 46;
constexpr double kLinha = 4;

// Only a to z change: an accented letter keeps its case.
QString MaiusculasAscii(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

bool Comeca(const QString& nome, const char* prefixo)
{
    return nome.toUpper().startsWith(QLatin1String(prefixo));
}

} // namespace qrelfluxosimpl

TQRelFluxo_S::TQRelFluxo_S()
    : TQRelFluxo_S(QStringLiteral("QRelFluxo_S"), QStringLiteral("Sintético por Apropriação"), 22, false)
{
}

TQRelFluxo_S::TQRelFluxo_S(const QString& nome, const QString& tipo, int colunas, bool porGrupo)
    : TQRelFluxo(nome, QStringLiteral("Relatório de Fluxo de Caixa - Sintético"), tipo, QPageLayout::Landscape)
    , m_colunas(colunas)
    , m_porGrupo(porGrupo)
{
    qFluxoSintetico = new TKxDataSet;
    qFluxoSintetico->Name = QStringLiteral("qFluxoSintetico");
    qFluxoSaldo = new TKxDataSet;
    qFluxoSaldo->Name = QStringLiteral("qFluxoSaldo");
    m_relatorio.Visao().Nome = qFluxoSintetico->Name;
    m_relatorio.Visao().Dados = qFluxoSintetico;
    Monta();
    m_relatorio.AoIniciar = [this] { Inicia(); };
}

TQRelFluxo_S::~TQRelFluxo_S()
{
    delete qFluxoSintetico;
    delete qFluxoSaldo;
}

void TQRelFluxo_S::Monta()
{
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    const double largura = (Largura() - qrelfluxosimpl::kDescricao) / (m_colunas + 1);
    auto x = [largura](int k) { return qrelfluxosimpl::kDescricao + (k - 1) * largura; };
    const double xTotal = x(m_colunas + 1);
    // One control per column k and the "_total" one at the right.
    auto colunas = [&](TRelatorioBanda* banda, const QString& prefixo, double y, bool dado) {
        for (int k = 1; k <= m_colunas + 1; ++k) {
            const QString nome = prefixo + (k <= m_colunas ? QString::number(k) : QStringLiteral("_total"));
            const QRectF lugar(k <= m_colunas ? x(k) : xTotal, y, largura, qrelfluxosimpl::kLinha);
            TRelatorioControle* c = dado ? banda->Dado(nome, lugar, QString(), direita)
                                         : banda->Texto(nome, lugar, QString(), direita);
            c->Fonte.setPointSizeF(5.5);
        }
    };

    TRelatorioBanda* saldos =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("cabecalhoSaldos"), 14);
    saldos->Texto(QStringLiteral("qrlSaldoInicial"), QRectF(0, 0, 40, 4), QString());
    saldos->Texto(QStringLiteral("qrlSaldoFinal"), QRectF(Largura() - 40, 0, 40, 4), QString(), direita);
    colunas(saldos, QStringLiteral("qrlData"), 5, false);
    saldos->Controle(QStringLiteral("qrlData_total"))->Texto = QStringLiteral("TOTAL");
    if (!m_porGrupo)
        saldos->Texto(QStringLiteral("lblDiarios"), QRectF(0, 9, qrelfluxosimpl::kDescricao, qrelfluxosimpl::kLinha), QStringLiteral("Diários:"));
    colunas(saldos, QStringLiteral("qrlSaldo"), 9, false);
    saldos->Linha(QStringLiteral("linhaTitulos"), QRectF(0, 13.5, Largura(), 0));

    TRelatorioBanda* tipo = m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("grupoTipo"),
                                                    5, QStringLiteral("TipoMovto"));
    tipo->Texto(QStringLiteral("qrlTipoMovto"), QRectF(0, 0.5, 80, qrelfluxosimpl::kLinha), QString())->Fonte.setBold(true);
    tipo->AntesImprimir = [this](TRelatorioBanda& b) { CabecalhoTipo(b); };
    if (m_porGrupo) {
        TRelatorioBanda* grupo =
            m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("grupoApropGrupo"), qrelfluxosimpl::kLinha,
                                    QStringLiteral("FK_APROPFINANGRUPO"));
        grupo->Texto(QStringLiteral("qrlDescricaoGrupo"), QRectF(2, 0, 120, qrelfluxosimpl::kLinha), QString())->Fonte.setItalic(true);
        grupo->AntesImprimir = [this](TRelatorioBanda& b) { CabecalhoGrupo(b); };
    }

    TRelatorioBanda* detalhe = m_pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("detalhe"), qrelfluxosimpl::kLinha);
    detalhe->Dado(QStringLiteral("qrdDescricao"), QRectF(0, 0, qrelfluxosimpl::kDescricao, qrelfluxosimpl::kLinha), QStringLiteral("Descricao"))
        ->Reticencias = true;
    colunas(detalhe, QStringLiteral("qrdValor"), 0, true);
    detalhe->AntesImprimir = [this](TRelatorioBanda& b) { Detalhe(b); };

    TRelatorioBanda* rodape = m_pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("rodapeTipo"),
                                                      3 * qrelfluxosimpl::kLinha + 1, QStringLiteral("TipoMovto"));
    rodape->Texto(QStringLiteral("lblTotalTipo"), QRectF(0, 0, qrelfluxosimpl::kDescricao, qrelfluxosimpl::kLinha), QString())->Fonte.setBold(true);
    colunas(rodape, QStringLiteral("QREXPSUBTOTGRUPO"), 0, true);
    rodape->Texto(QStringLiteral("lblInadimplencia"), QRectF(0, qrelfluxosimpl::kLinha, qrelfluxosimpl::kDescricao, qrelfluxosimpl::kLinha), QStringLiteral("Inadimplência: "));
    colunas(rodape, QStringLiteral("QRLSUBTOTINADIMP"), qrelfluxosimpl::kLinha, false);
    rodape->Texto(QStringLiteral("lblTotalTipoMaiusculo"), QRectF(0, 2 * qrelfluxosimpl::kLinha, qrelfluxosimpl::kDescricao, qrelfluxosimpl::kLinha), QString())
        ->Fonte.setBold(true);
    colunas(rodape, QStringLiteral("QRLSUBTOTDIARIO"), 2 * qrelfluxosimpl::kLinha, false);
    rodape->AntesImprimir = [this](TRelatorioBanda& b) { RodapeTipo(b); };

    TRelatorioBanda* resumo =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("resumo"), 3 * qrelfluxosimpl::kLinha + 2);
    resumo->Texto(QStringLiteral("lblSubtotalGeral"), QRectF(0, 1, qrelfluxosimpl::kDescricao, qrelfluxosimpl::kLinha), QStringLiteral("Subtotal Geral: "))
        ->Fonte.setBold(true);
    colunas(resumo, QStringLiteral("QREXPSUBTOTGERAL"), 1, true);
    resumo->Texto(QStringLiteral("lblInadimplenciaGeral"), QRectF(0, 1 + qrelfluxosimpl::kLinha, qrelfluxosimpl::kDescricao, qrelfluxosimpl::kLinha),
                  QStringLiteral("Inadimplência Geral:"));
    colunas(resumo, QStringLiteral("QRLSUBTOTGERINADIMP"), 1 + qrelfluxosimpl::kLinha, false);
    resumo->Texto(QStringLiteral("lblTotalGeral"), QRectF(0, 1 + 2 * qrelfluxosimpl::kLinha, qrelfluxosimpl::kDescricao, qrelfluxosimpl::kLinha),
                  QStringLiteral("TOTAL GERAL:"))
        ->Fonte.setBold(true);
    colunas(resumo, QStringLiteral("QRLSUBTOTGERDIARIO"), 1 + 2 * qrelfluxosimpl::kLinha, false);

    // By group, the right-hand column is hidden whole.
    if (m_porGrupo)
        for (const auto& banda : m_pagina->Bandas())
            for (const auto& controle : banda->Controles())
                if (controle->Nome().endsWith(QLatin1String("_total")))
                    controle->Visivel = false;
}

QString TQRelFluxo_S::TituloData(const QDate& data) const
{
    static const char* const meses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                        "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    return data.toString(QStringLiteral("dd")) + QLatin1Char('-') + QString::fromLatin1(meses[data.month() - 1]);
}

void TQRelFluxo_S::LimpaColunas()
{
    for (const auto& banda : m_pagina->Bandas())
        for (const auto& controle : banda->Controles()) {
            const QString& nome = controle->Nome();
            if (nome.endsWith(QLatin1String("_total"), Qt::CaseInsensitive) || qrelfluxosimpl::Comeca(nome, "QRLDATA")
                || qrelfluxosimpl::Comeca(nome, "QRLSALDO") || qrelfluxosimpl::Comeca(nome, "QRLSUBTOTINADIMP") || qrelfluxosimpl::Comeca(nome, "QRLSUBTOTDIARIO")
                || qrelfluxosimpl::Comeca(nome, "QRLSUBTOTGERINADIMP") || qrelfluxosimpl::Comeca(nome, "QRLSUBTOTGERDIARIO"))
                controle->Texto.clear();
            if (qrelfluxosimpl::Comeca(nome, "QRDVALOR") || qrelfluxosimpl::Comeca(nome, "QREXPSUBTOTGRUPO") || qrelfluxosimpl::Comeca(nome, "QREXPSUBTOTGERAL")) {
                controle->CampoDado.clear();
                controle->Texto.clear();
                controle->Soma = TRelatorioSoma::Nenhuma;
            }
        }
}

void TQRelFluxo_S::LigaColunas()
{
    m_campos = QVector<QString>(kMaxColunas + 1);
    int k = 0;
    for (const TKxFieldDef& def : qFluxoSintetico->FieldDefs()) {
        if (!def.Name.toUpper().startsWith(QLatin1String("VAL"))
            || (def.DataType != ftFloat && def.DataType != ftCurrency))
            continue;
        ++k;
        if (k > kMaxColunas)
            break;
        m_campos[k] = def.Name;
        const QString numero = QString::number(k);
        if (TRelatorioControle* valor = Controle(QStringLiteral("qrdValor") + numero)) {
            valor->CampoDado = def.Name;
            valor->Formato = qrelfluxosimpl::kMascaraColuna;
        }
        for (const auto& [prefixo, soma] : {std::pair{"QREXPSUBTOTGRUPO", TRelatorioSoma::Grupo},
                                            std::pair{"QREXPSUBTOTGERAL", TRelatorioSoma::Relatorio}})
            if (TRelatorioControle* c = Controle(QString::fromLatin1(prefixo) + numero)) {
                c->CampoDado = def.Name;
                c->Soma = soma;
                c->Formato = qrelfluxosimpl::kMascaraColuna;
            }
    }
}

void TQRelFluxo_S::Inicia()
{
    if (!qFluxoSintetico->Active())
        qFluxoSintetico->CreateDataSet();
    Controle(QStringLiteral("qrlSaldoInicial"))->Texto = qrelfluxo::Valor(SaldoInicial);
    Controle(QStringLiteral("qrlSaldoFinal"))->Texto = qrelfluxo::Valor(SaldoFinal);
    EscreveCabecalho();
    for (int k = 0; k <= kMaxColunas; ++k)
        m_entradas[k] = m_saidas[k] = m_inadimplencia[k] = m_diario[k] = 0;
    m_linha = 0;
    LimpaColunas();
    if (qFluxoSaldo->Active()) {
        const TKxBookmark marca = qFluxoSaldo->GetBookmark();
        for (qFluxoSaldo->First(); !qFluxoSaldo->Eof(); qFluxoSaldo->Next()) {
            const QString numero = QString::number(qFluxoSaldo->FieldByName(QStringLiteral("Sequencia"))->AsInteger());
            if (TRelatorioControle* data = Controle(QStringLiteral("qrlData") + numero))
                data->Texto = TituloData(qFluxoSaldo->FieldByName(QStringLiteral("DataSaldo"))->AsDate());
            if (TRelatorioControle* saldo = Controle(QStringLiteral("qrlSaldo") + numero))
                saldo->Texto = qrelfluxo::Valor(qrelfluxo::Numero(qFluxoSaldo, QStringLiteral("ValorSaldo")));
        }
        if (marca > 0 && qFluxoSaldo->BookmarkValid(marca))
            qFluxoSaldo->GotoBookmark(marca);
    }
    LigaColunas();
    qFluxoSintetico->First();
}

void TQRelFluxo_S::CabecalhoTipo(TRelatorioBanda& banda)
{
    m_linha = 0;
    const bool entradas = qFluxoSintetico->FieldByName(QStringLiteral("TipoMovto"))->AsString() == QLatin1String("E");
    const bool saidas = qFluxoSintetico->FieldByName(QStringLiteral("TipoMovto"))->AsString() == QLatin1String("S");
    banda.Controle(QStringLiteral("qrlTipoMovto"))->Texto =
        entradas ? QStringLiteral("E N T R A D A S") : saidas ? QStringLiteral("S A Í D A S") : QString();
    const QString total = entradas ? QStringLiteral("Total Entradas") : saidas ? QStringLiteral("Total Saídas") : QString();
    Controle(QStringLiteral("lblTotalTipo"))->Texto = total;
    Controle(QStringLiteral("lblTotalTipoMaiusculo"))->Texto = qrelfluxosimpl::MaiusculasAscii(total);
}

void TQRelFluxo_S::CabecalhoGrupo(TRelatorioBanda& banda)
{
    banda.Controle(QStringLiteral("qrlDescricaoGrupo"))->Texto =
        qrelfluxo::Descricao(QStringLiteral("FINAPROPFINANGRUPO"), QStringLiteral("PK_APROPFINANGRUPO"),
                             qFluxoSintetico->FieldByName(QStringLiteral("FK_APROPFINANGRUPO"))->Value());
}

void TQRelFluxo_S::Acumula(int k, double v)
{
    if (k < 1 || k > kMaxColunas)
        return;
    const QString tipo = qFluxoSintetico->FieldByName(QStringLiteral("TipoMovto"))->AsString();
    double b = 0;
    if (tipo == QLatin1String("E"))
        b = m_entradas[k] += v;
    else if (tipo == QLatin1String("S"))
        b = m_saidas[k] += v;
    m_inadimplencia[k] = b * PercInadimplencia / 100.0;
}

void TQRelFluxo_S::Detalhe(TRelatorioBanda& banda)
{
    banda.Fundo = m_linha++ % 2 == 0 ? QColor(Qt::white) : qrelfluxo::Cinza();
    for (int k = 1; k <= m_colunas && k <= kMaxColunas; ++k)
        if (!m_campos.value(k).isEmpty())
            Acumula(k, qrelfluxo::Numero(qFluxoSintetico, m_campos.at(k)));
}

void TQRelFluxo_S::RodapeTipo(TRelatorioBanda& banda)
{
    for (int k = 1; k <= kMaxColunas; ++k) {
        const QString numero = QString::number(k);
        if (TRelatorioControle* inad = banda.Controle(QStringLiteral("QRLSUBTOTINADIMP") + numero))
            inad->Texto = m_inadimplencia[k] > 0 ? qrelfluxo::Valor(m_inadimplencia[k]) : QString();
        if (TRelatorioControle* diario = banda.Controle(QStringLiteral("QRLSUBTOTDIARIO") + numero))
            diario->Texto = m_diario[k] > 0 ? qrelfluxo::Valor(m_diario[k]) : QString();
    }
}

TQRelFluxo_SG::TQRelFluxo_SG()
    : TQRelFluxo_S(QStringLiteral("QRelFluxo_SG"), QStringLiteral("Sintético por Grupo de Apropriação"), 25, true)
{
}

QString TQRelFluxo_SG::TituloData(const QDate& data) const
{
    return data.toString(QStringLiteral("dd"));
}
