/*
 * Builds and runs a banded report of invoiced against cancelled sales, grouped by product, client
 * or day. Conecta copies the selection into a print data set, adding the situation, the
 * cancellation date and a client-product key. It lays out the bands from column tables chosen by
 * the report type and links the copy to the report through the view kVisao. Prepara then sets the
 * value masks and fills the header's empty texts by control name. Gera produces the sheets,
 * replacing the page marker with the page count. Until Conecta succeeds, the project holds only
 * its print title and no report.
 */
#include "faturamentorelatorio.h"

#include "dcmetamanager.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "ravereporthandle.h"
#include "relatorioprojeto.h"

#include <QDate>

namespace faturamentorelatorio {

// Name of the view tying the print data set to the report. Conecta gives the report's view this
// name and Prepara addresses the same view when setting formats.
const QString kVisao = QStringLiteral("dv");
const QString kMascaraValor = QStringLiteral("###,##0.00");
// Placeholder for the page number. The total page count is only known after generation, so Gera
// swaps each item holding exactly this text for the sheet number and total.
const QString kMarcaPagina = QStringLiteral("\x01PAG\x01");
constexpr double kLargura = 259.4;  // Letter landscape less 10 mm each side
constexpr Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;

// Font helper used by every control; the size is in points.
QFont Verdana(double pontos, bool negrito = false)
{
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    return fonte;
}

// Field definition with no precision, for the columns Conecta adds after the copied ones.
TKxFieldDef Campo(const QString& nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

// One column of the detail line: its title, field, width and alignment.
struct TColuna {
    const char* Titulo;
    const char* Campo;
    double Largura;
    // Numero right-aligns both the column's title and its values; other columns are left-aligned.
    bool Numero = false;
};

// Columns are laid left to right, each placed at the sum of the widths before it, so the widths
// must fit kLargura. The widest layout, a product report with order and seller columns, takes 126
// + 18 + 52 + 22 + 40 = 258. The analytical client layout is fixed at 256 and ignores both flags.
QVector<TColuna> Colunas(TTipoFaturamento tipo, bool pedido, bool vendedor)
{
    QVector<TColuna> colunas;
    if (tipo == TTipoFaturamento::ClienteAnalitico) {
        return {{"NF", "NUMERONOTA", 16},
                {"Dt. Emiss", "DATAEMISSAO", 19},
                {"Dt. Cancel.", "DTCANCEL", 19},
                {"ICMS", "VALORICMS", 22, true},
                {"IPI", "VLRIPI", 20, true},
                {"Valor", "TOTALITEM", 24, true},
                {"Situação", "SITUACAO", 22},
                {"Cd. Prod.", "FK_PRODUTO", 22},
                {"Descrição", "DESCRICAORED", 52},
                {"Pç. Unit.", "PRECOMIL", 20, true},
                {"Quant.", "QUANTIDADE", 20, true}};
    }
    colunas = {{"Nota Fiscal", "NUMERONOTA", 20},
               {"Dt.Emissão", "DATAEMISSAO", 20},
               {"Dt.Cancel.", "DTCANCEL", 20},
               {"ICMS", "VALORICMS", 22, true},
               {"IPI", "VLRIPI", 20, true}};
    // Product reports show each item's value; the others show the note's total.
    colunas.append(tipo == TTipoFaturamento::Produto ? TColuna{"Valor", "TOTALITEM", 24, true}
                                                     : TColuna{"Valor", "TOTALGERAL", 24, true});
    if (pedido)
        colunas.append(TColuna{"Pedido", "NUMEROPEDIDO", 18});
    if (vendedor) {
        colunas.append(TColuna{"Vendedor", "FK_VENDEDOR", 12});
        // The seller's name column has no title; it sits to the right of the seller code.
        colunas.append(TColuna{"", "NOMEVENDEDOR", 40});
    }
    colunas.append(TColuna{"Situação", "SITUACAO", 22});
    if (tipo == TTipoFaturamento::Produto) {
        colunas.append(TColuna{"Quantidade", "QUANTIDADE", 20, true});
        colunas.append(TColuna{"Valor Unit.", "UNITARIO", 20, true});
    }
    return colunas;
}

// Prepara finds the empty texts here by these control names in the band named PageHeader, so
// renaming either side leaves them blank. pagina carries the marker that Gera replaces.
void CabecalhoPagina(TRelatorioPagina* pagina, TTipoFaturamento tipo)
{
    TRelatorioBanda* banda = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("PageHeader"), 22);
    banda->Texto(QStringLiteral("titulo"), QRectF(0, 0, kLargura, 6), TFaturamentoRelatorio::TituloRelatorio(tipo),
                 Qt::AlignCenter)
        ->Fonte = Verdana(11, true);
    banda->Texto(QStringLiteral("empresa"), QRectF(0, 7, 160, 4), QString())->Fonte = Verdana(8, true);
    banda->Texto(QStringLiteral("rotPagina"), QRectF(200, 7, 20, 4), QStringLiteral("Página:"))->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("pagina"), QRectF(220, 7, 39.4, 4), kMarcaPagina, kDireita)->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("rotData"), QRectF(200, 11, 20, 4), QStringLiteral("Data:"))->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("data"), QRectF(220, 11, 39.4, 4), QString(), kDireita)->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("rotPeriodo"), QRectF(0, 12, 16, 4), QStringLiteral("Período:"))->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("dataini"), QRectF(16, 12, 20, 4), QString())->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("rotA"), QRectF(36, 12, 4, 4), QStringLiteral("a"))->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("datafim"), QRectF(40, 12, 20, 4), QString())->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("rotUsuario"), QRectF(0, 16, 16, 4), QStringLiteral("Usuário:"))->Fonte = Verdana(7);
    banda->Texto(QStringLiteral("usuario"), QRectF(16, 16, 100, 4), QString())->Fonte = Verdana(7);
    banda->Linha(QStringLiteral("linhaCabecalho"), QRectF(0, 21, kLargura, 0));
}

void CabecalhoGrupo(TRelatorioPagina* pagina, TTipoFaturamento tipo, const QVector<TColuna>& colunas)
{
    QString campoGrupo;
    QString rotulo;
    QStringList campos;
    switch (tipo) {
    case TTipoFaturamento::Produto:
        campoGrupo = QStringLiteral("FK_PRODUTO");
        rotulo = QStringLiteral("Produto:");
        campos = {QStringLiteral("FK_PRODUTO"), QStringLiteral("DESCRICAORED")};
        break;
    case TTipoFaturamento::Cliente:
    case TTipoFaturamento::ClienteAnalitico:
        campoGrupo = QStringLiteral("FK_CLIFOR");
        rotulo = QStringLiteral("Cliente:");
        campos = {QStringLiteral("FK_CLIFOR"), QStringLiteral("NOMECLIENTE")};
        break;
    case TTipoFaturamento::Dia:
        campoGrupo = QStringLiteral("DATABASE");
        rotulo = QStringLiteral("Data Base:");
        campos = {QStringLiteral("DATABASE")};
        break;
    }
    TRelatorioBanda* banda =
        pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("GroupHeader"), 11, campoGrupo);
    // Repeats the group caption and the column titles at the top of each page the group runs onto.
    banda->RepeteNovaPagina = true;
    banda->Texto(QStringLiteral("rotGrupo"), QRectF(0, 1, 20, 4), rotulo)->Fonte = Verdana(8, true);
    banda->Dado(QStringLiteral("grupo"), QRectF(20, 1, 25, 4), campos.at(0))->Fonte = Verdana(8, true);
    // The day grouping has only the date, so it gets no name control.
    if (campos.size() > 1)
        banda->Dado(QStringLiteral("grupoNome"), QRectF(45, 1, 150, 4), campos.at(1))->Fonte = Verdana(8, true);
    double x = 0;
    for (const TColuna& coluna : colunas) {
        // Each title is one unit narrower than its column, leaving a gap before the next. Title
        // controls take tit plus the field name, so they do not clash with the detail controls,
        // which use the bare field name.
        banda->Texto(QStringLiteral("tit") + QLatin1String(coluna.Campo), QRectF(x, 6, coluna.Largura - 1, 4),
                     QString::fromUtf8(coluna.Titulo), coluna.Numero ? kDireita : Qt::AlignLeft | Qt::AlignVCenter)
            ->Fonte = Verdana(7, true);
        x += coluna.Largura;
    }
    banda->Linha(QStringLiteral("linhaGrupo"), QRectF(0, 10.5, kLargura, 0));
}

// Uses the same running x and widths as CabecalhoGrupo, so each value sits under its title.
void Detalhe(TRelatorioPagina* pagina, const QVector<TColuna>& colunas)
{
    TRelatorioBanda* banda = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detail"), 4.5);
    double x = 0;
    for (const TColuna& coluna : colunas) {
        banda->Dado(QLatin1String(coluna.Campo), QRectF(x, 0.5, coluna.Largura - 1, 4), QLatin1String(coluna.Campo),
                    coluna.Numero ? kDireita : Qt::AlignLeft | Qt::AlignVCenter)
            ->Fonte = Verdana(7);
        x += coluna.Largura;
    }
}

// Caption and field of each total line.
struct TTotal {
    const char* Rotulo;
    const char* Campo;
};

// Stacks one caption and value per total, 4 units apart, starting at topo. Captions end at 210 and
// values fill 212 to the right edge at 259.4.
void Totais(TRelatorioBanda* banda, const QVector<TTotal>& totais, double topo)
{
    double y = topo;
    for (const TTotal& total : totais) {
        banda->Texto(QStringLiteral("rot") + QLatin1String(total.Campo), QRectF(150, y, 60, 4),
                     QString::fromUtf8(total.Rotulo), kDireita)
            ->Fonte = Verdana(7, true);
        banda->Dado(QLatin1String(total.Campo), QRectF(212, y, 47.4, 4), QLatin1String(total.Campo), kDireita)->Fonte =
            Verdana(7, true);
        y += 4;
    }
}

// For ClienteAnalitico, adds an inner footer per client and product, grouped on GRUPOPRODUTO,
// whose TOTALITEMLIQ and QTDITEMLIQ the report sums over the group. The outer footer prints the
// data's own total fields, with no sum set on them.
void RodapeGrupo(TRelatorioPagina* pagina, TTipoFaturamento tipo)
{
    if (tipo == TTipoFaturamento::ClienteAnalitico) {
        // The net of each product within the client.
        TRelatorioBanda* produto = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("SubFooter"),
                                                         5, QStringLiteral("GRUPOPRODUTO"));
        produto->Texto(QStringLiteral("rotProduto"), QRectF(150, 0.5, 60, 4), QStringLiteral("Total do Produto:"),
                       kDireita)
            ->Fonte = Verdana(7, true);
        TRelatorioControle* valor =
            produto->Dado(QStringLiteral("totalItemLiq"), QRectF(212, 0.5, 25, 4), QStringLiteral("TOTALITEMLIQ"), kDireita);
        valor->Soma = TRelatorioSoma::Grupo;
        valor->Fonte = Verdana(7, true);
        TRelatorioControle* qtd =
            produto->Dado(QStringLiteral("qtdItemLiq"), QRectF(237, 0.5, 22.4, 4), QStringLiteral("QTDITEMLIQ"), kDireita);
        qtd->Soma = TRelatorioSoma::Grupo;
        qtd->Fonte = Verdana(7, true);
    }
    QVector<TTotal> totais = {{"Total Faturado:", "TOTALFAT"},
                              {"Total Cancelado:", "TOTALCAN"},
                              {"Total Diferença:", "DIFERENCA"}};
    if (tipo == TTipoFaturamento::Produto)
        totais.append(TTotal{"Total Quantidade:", "TOTALQTD"});
    // Must name the same field as CabecalhoGrupo does for the type, so the footer closes the group
    // its header opened.
    const QString campoGrupo = tipo == TTipoFaturamento::Produto ? QStringLiteral("FK_PRODUTO")
                               : tipo == TTipoFaturamento::Dia  ? QStringLiteral("DATABASE")
                                                                : QStringLiteral("FK_CLIFOR");
    // The height grows with the number of lines: three totals give 15, the product report's four
    // give 19.
    TRelatorioBanda* banda = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("GroupFooter"),
                                                   4.0 * totais.size() + 3, campoGrupo);
    banda->Linha(QStringLiteral("linhaRodape"), QRectF(150, 0.5, 109.4, 0));
    Totais(banda, totais, 1);
}

// Grand totals after the last group, laid out like the group footer but one unit lower; three
// lines give a band of 16.
void Resumo(TRelatorioPagina* pagina, TTipoFaturamento tipo)
{
    QVector<TTotal> totais = {{"Total Geral Faturado:", "TOTALGERFAT"},
                              {"Total Geral Cancelado:", "TOTALGERCAN"},
                              {"Total Geral Diferença:", "TOTALGERDIF"}};
    if (tipo == TTipoFaturamento::Produto)
        totais.append(TTotal{"Total Geral Quantidade:", "TOTALGERQTD"});
    TRelatorioBanda* banda =
        pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Summary"), 4.0 * totais.size() + 4);
    banda->Linha(QStringLiteral("linhaResumo"), QRectF(0, 1, kLargura, 0));
    Totais(banda, totais, 2);
}

// Fields that Prepara gives the money mask, by report type; Cliente and Dia share the last list.
// The analytical client quantities are left out here and take the dictionary's quantity mask in
// Prepara instead.
QStringList CamposValor(TTipoFaturamento tipo)
{
    switch (tipo) {
    case TTipoFaturamento::Produto:
        return {QStringLiteral("valoricms"), QStringLiteral("vlripi"),      QStringLiteral("totalgeral"),
                QStringLiteral("totalfat"),  QStringLiteral("totalqtd"),    QStringLiteral("totalcan"),
                QStringLiteral("totalitem"), QStringLiteral("diferenca"),   QStringLiteral("totalgerfat"),
                QStringLiteral("totalgercan"), QStringLiteral("totalgerdif"), QStringLiteral("totalgerqtd"),
                QStringLiteral("unitario")};
    case TTipoFaturamento::ClienteAnalitico:
        return {QStringLiteral("valoricms"),   QStringLiteral("vlripi"),      QStringLiteral("precomil"),
                QStringLiteral("totalitem"),   QStringLiteral("TotalFat"),    QStringLiteral("TotalCan"),
                QStringLiteral("Diferenca"),   QStringLiteral("TotalGerFat"), QStringLiteral("TotalGerCan"),
                QStringLiteral("TotalGerDif"), QStringLiteral("TotalItemLiq")};
    case TTipoFaturamento::Cliente:
    case TTipoFaturamento::Dia:
        break;
    }
    return {QStringLiteral("valoricms"),   QStringLiteral("vlripi"),      QStringLiteral("totalgeral"),
            QStringLiteral("totalfat"),    QStringLiteral("totalcan"),    QStringLiteral("diferenca"),
            QStringLiteral("totalgerfat"), QStringLiteral("totalgercan"), QStringLiteral("totalgerdif")};
}

} // namespace faturamentorelatorio

namespace frel = faturamentorelatorio;

// Until Conecta replaces it, the project holds only its print title.
TFaturamentoRelatorio::TFaturamentoRelatorio(TTipoFaturamento tipo)
    : m_tipo(tipo), m_projeto(std::make_unique<TRelatorioProjeto>())
{
    m_projeto->Textos.TituloImpressao = TituloImpressora(tipo);
}

TFaturamentoRelatorio::~TFaturamentoRelatorio() = default;

// Title printed in the page header. The Dia title is also returned for any value the switch does
// not list.
QString TFaturamentoRelatorio::TituloRelatorio(TTipoFaturamento tipo)
{
    switch (tipo) {
    case TTipoFaturamento::Produto:
        return QStringLiteral("Faturamento X Cancelamento Por Produto");
    case TTipoFaturamento::Cliente:
        return QStringLiteral("Faturamento X Cancelamento Por Cliente");
    case TTipoFaturamento::ClienteAnalitico:
        return QStringLiteral("Faturamento X Cancelamento Por Cliente (Analítico)");
    case TTipoFaturamento::Dia:
        break;
    }
    return QStringLiteral("Faturamento X Cancelamento Por Dia");
}

QString TFaturamentoRelatorio::TituloImpressora(TTipoFaturamento tipo)
{
    switch (tipo) {
    case TTipoFaturamento::Produto:
        return QStringLiteral("Rave Report");
    case TTipoFaturamento::Cliente:
        return QStringLiteral("Relatório de Faturamento X Cancelamento por Cliente");
    case TTipoFaturamento::ClienteAnalitico:
        return QStringLiteral("Relatório de Faturamento X Cancelamento por Cliente - Analítico");
    case TTipoFaturamento::Dia:
        break;
    }
    return QStringLiteral("Relatório de Faturamento X Cancelamento por Dia");
}

// Name given to the print data set in Conecta.
QString TFaturamentoRelatorio::NomeConexao(TTipoFaturamento tipo)
{
    switch (tipo) {
    case TTipoFaturamento::Produto:
        return QStringLiteral("rvdsc_Faturamento_Produto");
    case TTipoFaturamento::Cliente:
        return QStringLiteral("rvdsc_Faturamento_Cliente");
    case TTipoFaturamento::ClienteAnalitico:
        return QStringLiteral("rvdsc_Faturamento_AnaliticoCliente");
    case TTipoFaturamento::Dia:
        break;
    }
    return QStringLiteral("rvdsc_Faturamento_Dia");
}

// Returns false when the selection is missing or closed, or when the copy cannot be linked to the
// view; the previous project and print rows then stay in place. On success the new project and
// rows replace the old ones together, so the rows live as long as the report that reads them.
bool TFaturamentoRelatorio::Conecta(TKxDataSet* dados)
{
    if (!dados || !dados->Active())
        return false;
    const bool analitico = m_tipo == TTipoFaturamento::ClienteAnalitico;

    // The print rows: the computed ones with the situation, the cancellation
    // date and, past a note's first row, its columns blank.
    auto impressao = std::make_unique<TKxClientDataSet>();
    impressao->Name = NomeConexao(m_tipo);
    QVector<TKxFieldDef> defs;
    // DTCANCEL takes DATABASE's type so a cancellation date copies across unchanged. Without a
    // DATABASE field it defaults to a timestamp.
    TFieldType tipoData = ftTimeStamp;
    for (int i = 0; i < dados->FieldCount(); ++i) {
        TKxFieldDef def;
        def.Name = dados->Fields(i)->FieldName().toUpper();
        def.DataType = dados->Fields(i)->DataType();
        def.Size = dados->Fields(i)->Size();
        def.Precision = dados->Fields(i)->Precision();
        if (def.Name == QLatin1String("DATABASE"))
            tipoData = def.DataType;
        defs.append(def);
    }
    // Appended after the copied fields, so index i still matches source field i in the row copy
    // below.
    defs.append(frel::Campo(QStringLiteral("SITUACAO"), ftString, 10));
    defs.append(frel::Campo(QStringLiteral("DTCANCEL"), tipoData));
    defs.append(frel::Campo(QStringLiteral("GRUPOPRODUTO"), ftString, 80));
    impressao->FieldDefs() = defs;
    impressao->CreateDataSet();

    const int campos = dados->FieldCount();
    const QStringList colunasNota = {QStringLiteral("NUMERONOTA"), QStringLiteral("DATAEMISSAO"),
                                     QStringLiteral("DTCANCEL"),   QStringLiteral("VALORICMS"),
                                     QStringLiteral("VLRIPI"),     QStringLiteral("SITUACAO")};
    TKxField* tipo = dados->FieldByName(QStringLiteral("TIPO"));
    TKxField* flag = dados->FieldByName(QStringLiteral("FLAG"));
    // The source's position is saved and its bound controls are frozen during the walk. The catch
    // re-enables them before rethrowing, so an exception does not leave them frozen.
    const TKxBookmark marca = dados->GetBookmark();
    dados->DisableControls();
    try {
        for (dados->First(); !dados->Eof(); dados->Next()) {
            // Each source row becomes one print row, its fields copied by position.
            impressao->Append();
            for (int i = 0; i < campos; ++i)
                impressao->Fields(i)->SetValue(dados->Fields(i)->Value());
            // A row counts as cancelled only when TIPO reads exactly 1-CANC; any other value is
            // reported as invoiced.
            const bool cancelada = tipo->AsString() == QLatin1String("1-CANC");
            impressao->FieldByName(QStringLiteral("SITUACAO"))
                ->SetAsString(cancelada ? QStringLiteral("CANCELADO") : QStringLiteral("FATURADO"));
            if (cancelada)
                impressao->FieldByName(QStringLiteral("DTCANCEL"))
                    ->SetValue(dados->FieldByName(QStringLiteral("DATABASE"))->Value());
            // Key of the analytical sub-footer group: client 15 and product 300 give 15|300, so a
            // product's sum restarts with each client.
            impressao->FieldByName(QStringLiteral("GRUPOPRODUTO"))
                ->SetAsString(dados->FieldByName(QStringLiteral("FK_CLIFOR"))->AsString() + QLatin1Char('|') +
                              dados->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString());
            // Runs after SITUACAO and DTCANCEL are set, so these rows end with both blank. The
            // analytical report keeps every row whole and never reads FLAG.
            if (!analitico && flag->AsString().trimmed() != QLatin1String("X")) {
                for (const QString& coluna : colunasNota)
                    impressao->FieldByName(coluna)->Clear();
                if (m_tipo != TTipoFaturamento::Produto)
                    impressao->FieldByName(QStringLiteral("TOTALGERAL"))->Clear();
            }
            impressao->Post();
        }
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
    // The saved position is restored only if it is still valid after the walk.
    if (dados->BookmarkValid(marca))
        dados->GotoBookmark(marca);
    impressao->First();

    // The report follows the columns the rows hold.
    auto projeto = std::make_unique<TRelatorioProjeto>();
    projeto->Textos.TituloImpressao = TituloImpressora(m_tipo);
    TRelatorio* relatorio = projeto->AdicionaRelatorio(QStringLiteral("Report1"));
    relatorio->Titulo = TituloImpressora(m_tipo);
    relatorio->Visao().Nome = frel::kVisao;
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));
    pagina->Papel = TRelatorioPapel::Carta;
    pagina->Orientacao = QPageLayout::Landscape;
    // Order and seller columns appear only outside the analytical report, and only when the
    // selection has those fields.
    const QVector<frel::TColuna> colunas =
        frel::Colunas(m_tipo, !analitico && impressao->FindField(QStringLiteral("NUMEROPEDIDO")),
                !analitico && impressao->FindField(QStringLiteral("NOMEVENDEDOR")));
    // Bands are added in print order: page header, group header, detail, group footers, summary.
    frel::CabecalhoPagina(pagina, m_tipo);
    frel::CabecalhoGrupo(pagina, m_tipo, colunas);
    frel::Detalhe(pagina, colunas);
    frel::RodapeGrupo(pagina, m_tipo);
    frel::Resumo(pagina, m_tipo);
    if (!TRaveReportHandle::ConnectDataSet(impressao.get(), &relatorio->Visao()))
        return false;
    m_projeto = std::move(projeto);
    m_impressao = std::move(impressao);
    return true;
}

// Works on the project Conecta built: formats go to its view and texts to the controls of its
// PageHeader band, so calling it earlier leaves the header blank. The data text is today's date,
// not the period's.
void TFaturamentoRelatorio::Prepara(const QString& dataInicial, const QString& dataFinal, const QString& usuario,
                                    const QString& empresa)
{
    // The project is prepared first; the masks and texts below are then applied to it.
    TRaveReportHandle::PrepareReport(m_projeto.get(), frel::kVisao, false, QString());
    for (const QString& campo : frel::CamposValor(m_tipo))
        TRaveReportHandle::SetFieldDisplayFormat(campo, frel::kMascaraValor, frel::kVisao, m_projeto.get());
    if (m_tipo == TTipoFaturamento::ClienteAnalitico) {
        QString mascaraQtd;
        // Without a dictionary, or with an empty QTD_PADRAO mask, the quantities keep their
        // default format.
        if (TDCMetaManager* dicionario = GetMetaManager())
            mascaraQtd = dicionario->GetDomainMask(QStringLiteral("QTD_PADRAO"));
        if (!mascaraQtd.isEmpty()) {
            TRaveReportHandle::SetFieldDisplayFormat(QStringLiteral("quantidade"), mascaraQtd, frel::kVisao, m_projeto.get());
            TRaveReportHandle::SetFieldDisplayFormat(QStringLiteral("QtdItemLiq"), mascaraQtd, frel::kVisao, m_projeto.get());
        }
    }
    const QString pagina = QStringLiteral("PageHeader");
    TRaveReportHandle::SetText(QStringLiteral("dataini"), pagina, dataInicial, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("datafim"), pagina, dataFinal, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("usuario"), pagina, usuario, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("empresa"), pagina, empresa, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("data"), pagina,
                               QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), m_projeto.get(), 1);
}

// Generates the sheets from report 1, then rewrites each page marker with its sheet number: the
// third of five sheets reads 3 de 5. The project is left unchanged, so each call generates again.
TRelatorioDocumento TFaturamentoRelatorio::Gera() const
{
    TRelatorioDocumento documento = m_projeto->Relatorio(1) ? m_projeto->Relatorio(1)->Gera() : TRelatorioDocumento();
    const QString total = QString::number(documento.FolhaCount());
    for (int folha = 0; folha < documento.Folhas.size(); ++folha)
        for (TRelatorioItem& item : documento.Folhas[folha].Itens)
            if (item.Texto == frel::kMarcaPagina)
                item.Texto = QString::number(folha + 1) + QStringLiteral(" de ") + total;
    return documento;
}

// Generates the sheets anew on each call and writes them to fileName.
void TFaturamentoRelatorio::GeraPDF(const QString& fileName) const
{
    Gera().GeraPDF(fileName);
}
