/*
 * A contract closing wizard. Its filter fields live in a single in-memory parameters record that
 * the first page edits. Showing the process page loads the matching contract items and refreshes
 * the service order grid without a contract. Clicking a contract loads its service orders for the
 * period and its billing lines. Clicking an order computes its hours when they are missing, then
 * copies the hour fields into the same parameters record, whose read-only edits display them.
 * Generating billing sends the ticked order keys, all order lines and the current contract item to
 * the handle, then reloads the billing grid. The four data sources are bound in FormCreate and
 * unbound in the destructor.
 */
#include "frmcontratofechamento.h"

#include "contratotelas.h"

#include "contratofechamentohandle.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These names are looked up both as service order columns and as parameter fields: MostraHoras
// copies by name, so every entry must also be added to m_parametros.
const char* const CamposHoras[] = {"HorasTotais", "HorasNormais", "HorasFDS",    "HorasJantar", "HorasAlmoco",
                                   "HorasAbono",  "HorasFaixa1",  "HorasFaixa2", "HorasFaixa3"};

QString TextoCampo(TKxDataSet* dados, const char* campo)
{
    // A null or inactive data set, or a missing field, gives empty text, so a label fed from an
    // absent column simply goes blank.
    TKxField* f = dados && dados->Active() ? dados->FindField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

TFrmContratoFechamento::TFrmContratoFechamento(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TContratoFechamentoHandle>())
    , m_parametros(std::make_unique<TKxClientDataSet>())
    , m_contratos(std::make_unique<TKxDataSet>())
    , m_os(std::make_unique<TKxDataSet>())
    , m_faturamento(std::make_unique<TKxDataSet>())
{
    using namespace contratotelas;
    setObjectName(QStringLiteral("FrmContratoFechamento"));
    setWindowTitle(QStringLiteral("Fechamento"));
    resize(980, 680);

    // Only definitions are set here; the record itself is created in FormCreate, after which these
    // definitions no longer change.
    m_parametros->FieldDefs() = {{QStringLiteral("Fk_Clifor"), ftInteger},
                                 {QStringLiteral("Fk_GrupoProd"), ftInteger},
                                 {QStringLiteral("Fk_ContratoTipo"), ftInteger},
                                 {QStringLiteral("DataInicial"), ftDate},
                                 {QStringLiteral("DataFim"), ftDate}};
    // Each hour field is a 10-character string because it holds text formatted by FormataHoras,
    // not a number.
    for (const char* campo : CamposHoras)
        m_parametros->FieldDefs().append({QString::fromLatin1(campo), ftString, 10});
    m_dsParametros = new TKxDataSource(this);
    m_dsContratos = new TKxDataSource(this);
    m_dsOS = new TKxDataSource(this);
    m_dsFaturamento = new TKxDataSource(this);

    // --- "Filtros"
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(QStringLiteral("Informe os parametros para o Cálculo de Fechamento"));
    auto* grupo = new QGroupBox(QStringLiteral("Filtros"), tsBegin);
    auto* grade = new QGridLayout(grupo);
    grade->setVerticalSpacing(20);
    grade->setContentsMargins(8, 24, 8, 8);
    DataInicial = Edit(grupo, m_dsParametros, "DataInicial", QStringLiteral("Data Inicial"), QStringLiteral("DataInicial"));
    DataFim = Edit(grupo, m_dsParametros, "DataFim", QStringLiteral("Data Fim"), QStringLiteral("DataFim"));
    Fk_ContratoTipo = Busca(grupo, m_dsParametros, "Fk_ContratoTipo", QStringLiteral("Tipo de contrato"),
                            QStringLiteral("Fk_ContratoTipo"), QStringLiteral("ContratoTipo"),
                            QStringLiteral("PK_CONTRATOTIPO"), QStringLiteral("DESCRICAO"));
    Fk_GrupoProd = Busca(grupo, m_dsParametros, "Fk_GrupoProd", QStringLiteral("Grupo de produtos"),
                         QStringLiteral("Fk_GrupoProd"), QStringLiteral("fatGrupoProd"), QStringLiteral("PK_GRUPOPROD"),
                         QStringLiteral("DESCRICAO"));
    // The last argument restricts the lookup to client records whose Situacao is 'A'.
    Fk_Clifor = Busca(grupo, m_dsParametros, "Fk_Clifor", QStringLiteral("Cliente"), QStringLiteral("Fk_Clifor"),
                      QStringLiteral("AllCliFor"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"),
                      QStringLiteral("Cliente = '1' and  Situacao = 'A'"));
    grade->addWidget(DataInicial, 0, 0);
    grade->addWidget(DataFim, 0, 1);
    grade->addWidget(Fk_ContratoTipo, 1, 0, 1, 2);
    grade->addWidget(Fk_GrupoProd, 2, 0, 1, 2);
    grade->addWidget(Fk_Clifor, 3, 0, 1, 2);
    auto* inicio = wizardpaginas::Layout(tsBegin);
    inicio->addWidget(grupo);
    inicio->addStretch(1);

    // --- "Processo"
    tsProcesso = wizardpaginas::NovaPagina(Pages, QStringLiteral("Processo"), "tsProcesso");
    auto* processo = wizardpaginas::Layout(tsProcesso);
    auto* divisor = new QSplitter(Qt::Vertical, tsProcesso);
    using wizardpaginas::Coluna;
    grdContratos = wizardpaginas::Grade(divisor, "grdContratos", m_dsContratos,
                                        {Coluna("Fk_Clifor", "Código", 60), Coluna("Fk_Matriz", "Cód. Matriz", 70),
                                         Coluna("Nome", "Nome", 220), Coluna("NumeroContrato", "Num. Contrato", 90),
                                         Coluna("TipoContrato", "Tipo Contrato", 120),
                                         Coluna("DescProd", "Item", 160), Coluna("Qtde", "Hrs. Contratadas", 90),
                                         Coluna("QtdeAcumulada", "Hrs. Consumidas", 90)});
    grdOS = wizardpaginas::Grade(
        divisor, "grdOS", m_dsOS,
        {Coluna("PK_OSTI", "ID Os", 60), Coluna("Consultor", "Analista", 160),
         Coluna("DtHoraInicio", "Data/Hora Inicio", 120), Coluna("DtHoraFim", "Data/Hora Fim", 120),
         Coluna("HorasTotais", "Totais", 60), Coluna("HorasNormais", "Normais", 60), Coluna("HorasFDS", "FDS", 60),
         Coluna("HorasJantar", "Jantar", 60), Coluna("HorasAlmoco", "Almoço", 60), Coluna("HorasAbono", "Abono", 60),
         Coluna("HorasFaixa1", "Faixa1", 60), Coluna("HorasFaixa2", "Faixa2", 60), Coluna("HorasFaixa3", "Faixa3", 60)});
    // The tick column enabled here is what RowTicked reads in Selecionadas and what SetRowSelected
    // restores after a recalculation.
    grdOS->SetCheckField(true);
    grdFaturamento = wizardpaginas::Grade(
        divisor, "grdFaturamento", m_dsFaturamento,
        {Coluna("DataCobranca", "Data Vencto.", 90), Coluna("Item", "Descrição", 200),
         Coluna("HorasNormais", "Horas Normais", 80), Coluna("TotalNormais", "Valor Normais", 90),
         Coluna("HorasFDS", "Horas FDS", 70), Coluna("TotalFDS", "Valor FDS", 80),
         Coluna("HorasFaixa1", "Faixa1", 60), Coluna("TotalFaixa1", "Valor Faixa 1", 80),
         Coluna("HorasFaixa2", "Faixa2", 60), Coluna("TotalFaixa2", "Valor Faixa 2", 80),
         Coluna("HorasFaixa3", "Faixa3", 60), Coluna("TotalFaixa3", "Valor Faixa 3", 80),
         Coluna("HorasAdic", "Horas Adicionais", 90), Coluna("TotalAdic", "Valor Adicional", 90),
         Coluna("ValorCobrado", "Valor a ser cobrado", 110)});
    processo->addWidget(divisor, 1);

    auto* horas = new QGridLayout;
    lblNormal = new QLabel(QStringLiteral("Horas Normais"), tsProcesso);
    lblFaixa1 = new QLabel(QStringLiteral("Faixa1"), tsProcesso);
    lblFaixa2 = new QLabel(QStringLiteral("Faixa2"), tsProcesso);
    lblFaixa3 = new QLabel(QStringLiteral("Faixa3"), tsProcesso);
    lblValores = new QLabel(tsProcesso);
    lblValores->setObjectName(QStringLiteral("lblValores"));
    int coluna = 0;
    // The edits fill row 1, columns 0 to 8, in CamposHoras order; the labels at columns 1, 6, 7
    // and 8 therefore sit above HorasNormais and HorasFaixa1 to HorasFaixa3.
    for (const char* campo : CamposHoras) {
        auto* edit = Edit(tsProcesso, m_dsParametros, campo, QString::fromLatin1(campo), QString::fromLatin1(campo));
        edit->setReadOnly(true);
        horas->addWidget(edit, 1, coluna++);
    }
    horas->addWidget(lblNormal, 0, 1);
    horas->addWidget(lblFaixa1, 0, 6);
    horas->addWidget(lblFaixa2, 0, 7);
    horas->addWidget(lblFaixa3, 0, 8);
    processo->addLayout(horas);
    processo->addWidget(lblValores);

    auto* botoes = new QHBoxLayout;
    lblMarcarTodas = new QPushButton(QStringLiteral("Marcar Todas"), tsProcesso);
    lblMarcarTodas->setObjectName(QStringLiteral("lblMarcarTodas"));
    lblMarcarTodas->setFlat(true);
    btnGerarFaturamento = new QPushButton(QStringLiteral("Gerar faturamento"), tsProcesso);
    btnGerarFaturamento->setObjectName(QStringLiteral("btnGerarFaturamento"));
    botoes->addWidget(lblMarcarTodas);
    botoes->addStretch(1);
    botoes->addWidget(btnGerarFaturamento);
    processo->addLayout(botoes);
    SetPaginas({tsBegin, tsProcesso});

    connect(grdContratos, &QAbstractItemView::clicked, this, [this] { KxProtege([&] { ContratoClick(); }); });
    connect(grdOS, &QAbstractItemView::clicked, this, [this] { KxProtege([&] { OSClick(); }); });
    // A click on the billing grid also runs OSClick, which refreshes the hour edits from the
    // current service order row.
    connect(grdFaturamento, &QAbstractItemView::clicked, this, [this] { KxProtege([&] { OSClick(); }); });
    connect(lblMarcarTodas, &QPushButton::clicked, this, [this] { KxProtege([&] { MarcarTodasClick(); }); });
    connect(btnGerarFaturamento, &QPushButton::clicked, this,
            [this] { KxProtege([&] { GerarFaturamentoClick(); }); });
}

TFrmContratoFechamento::~TFrmContratoFechamento()
{
    // The grids let go of the data sets before these go.
    m_dsContratos->SetDataSet(nullptr);
    m_dsOS->SetDataSet(nullptr);
    m_dsFaturamento->SetDataSet(nullptr);
    m_dsParametros->SetDataSet(nullptr);
}

// For any day of a month, inicio is the 1st of the previous month and fim is the day before this
// month's 1st, its last day; in January both fall in December of the prior year.
void TFrmContratoFechamento::PeriodoPadrao(const QDate& hoje, QDate& inicio, QDate& fim)
{
    const QDate esteMes(hoje.year(), hoje.month(), 1);
    inicio = esteMes.addMonths(-1);
    fim = esteMes.addDays(-1);
}

// Example: "0800-1800" (nine characters) becomes "08" + ":" + "00-18" + ":" + "00", giving
// "08:00-18:00"; text shorter than nine characters after trimming is returned trimmed and
// unchanged.
QString TFrmContratoFechamento::PeriodoComDoisPontos(const QString& periodo)
{
    if (periodo.trimmed().size() < 9)
        return periodo.trimmed();
    return periodo.mid(0, 2) + QLatin1Char(':') + periodo.mid(2, 5) + QLatin1Char(':') + periodo.mid(7, 2);
}

void TFrmContratoFechamento::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // The record is created and appended here and left in insert state, so the filter edits are
    // writable once the source is bound below.
    m_parametros->CreateDataSet();
    m_parametros->Append();
    QDate inicio, fim;
    PeriodoPadrao(GetDefaultConnection()->DATE(), inicio, fim);
    m_parametros->FieldByName(QStringLiteral("DataInicial"))->SetValue(inicio);
    m_parametros->FieldByName(QStringLiteral("DataFim"))->SetValue(fim);
    m_dsParametros->SetDataSet(m_parametros.get());
    m_dsContratos->SetDataSet(m_contratos.get());
    m_dsOS->SetDataSet(m_os.get());
    m_dsFaturamento->SetDataSet(m_faturamento.get());
}

void TFrmContratoFechamento::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado() || sheet != tsProcesso)
        return;
    try {
        CarregaProcesso();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void TFrmContratoFechamento::CarregaProcesso()
{
    // Pending edits are posted before the fields are read back, and Edit reopens the record
    // afterwards so the filter and hour edits stay writable.
    if (m_parametros->State() == dsEdit || m_parametros->State() == dsInsert)
        m_parametros->Post();
    TFiltroFechamento filtro;
    filtro.fk_clifor = m_parametros->FieldByName(QStringLiteral("Fk_Clifor"))->AsLargeInt();
    filtro.fk_GrupoProd = m_parametros->FieldByName(QStringLiteral("Fk_GrupoProd"))->AsLargeInt();
    filtro.fk_contratoTipo = m_parametros->FieldByName(QStringLiteral("Fk_ContratoTipo"))->AsLargeInt();
    filtro.DataInicial = m_parametros->FieldByName(QStringLiteral("DataInicial"))->AsDateTime().date();
    filtro.DataFim = m_parametros->FieldByName(QStringLiteral("DataFim"))->AsDateTime().date();
    m_parametros->Edit();
    m_handle->CarregaContratos(filtro, m_contratos.get());
    grdContratos->Rebind();
    // No contract chosen yet: no entry.
    m_handle->CarregaOS(0, m_os.get(), filtro.DataInicial, filtro.DataFim);
    grdOS->Rebind();
}

void TFrmContratoFechamento::ContratoClick()
{
    // With no contract row there is nothing to load, and the labels and grids keep their previous
    // contents.
    if (!m_contratos->Active() || m_contratos->IsEmpty())
        return;
    lblNormal->setText(PeriodoComDoisPontos(TextoCampo(m_contratos.get(), "PeriodoNormal")));
    lblFaixa1->setText(PeriodoComDoisPontos(TextoCampo(m_contratos.get(), "PeriodoFaixa1")));
    lblFaixa2->setText(PeriodoComDoisPontos(TextoCampo(m_contratos.get(), "PeriodoFaixa2")));
    lblFaixa3->setText(PeriodoComDoisPontos(TextoCampo(m_contratos.get(), "PeriodoFaixa3")));
    // The nine-argument arg fills %1 to %9 and leaves %10, which the following single arg then
    // fills with VlrAdic.
    lblValores->setText(QStringLiteral("Base %1 | +%2% %3 | +%4% %5 | +%6% %7 | +%8% %9 | Fixo %10")
                            .arg(TextoCampo(m_contratos.get(), "VlrUnit"), TextoCampo(m_contratos.get(), "percfds"),
                                 TextoCampo(m_contratos.get(), "VlrFDS"), TextoCampo(m_contratos.get(), "perc1"),
                                 TextoCampo(m_contratos.get(), "VlrFaixa1"), TextoCampo(m_contratos.get(), "perc2"),
                                 TextoCampo(m_contratos.get(), "VlrFaixa2"), TextoCampo(m_contratos.get(), "perc3"),
                                 TextoCampo(m_contratos.get(), "VlrFaixa3"))
                            .arg(TextoCampo(m_contratos.get(), "VlrAdic")));
    const qint64 contrato = m_contratos->FieldByName(QStringLiteral("pk_Contrato"))->AsLargeInt();
    m_handle->CarregaOS(contrato, m_os.get(),
                        m_parametros->FieldByName(QStringLiteral("DataInicial"))->AsDateTime().date(),
                        m_parametros->FieldByName(QStringLiteral("DataFim"))->AsDateTime().date());
    grdOS->Rebind();
    m_handle->CarregaFaturamento(contrato, m_faturamento.get());
    grdFaturamento->Rebind();
    // With no orders in the period the hour edits are not cleared and keep the values from the
    // previous contract.
    if (!m_os->IsEmpty())
        MostraHoras();
}

void TFrmContratoFechamento::OSClick()
{
    if (!m_os->Active() || m_os->IsEmpty())
        return;
    // Hours are computed only for an order whose HorasTotais is null. A successful calculation
    // reopens the data set, which loses the ticks, so the ticked keys are saved first and every
    // row whose key is among them is ticked again.
    if (m_os->FieldByName(QStringLiteral("HorasTotais"))->IsNull()) {
        // Record numbers are 1-based here, which is why the loop below moves to i + 1.
        const int linha = m_os->RecNo();
        if (m_handle->CalculaHorasOS(m_os->FieldByName(QStringLiteral("PK_OSTI"))->AsLargeInt())) {
            const QVector<qint64> ticadas = Selecionadas();
            const QSet<qint64> marcadas(ticadas.begin(), ticadas.end());
            m_os->Reopen();
            grdOS->Rebind();
            m_os->SetRecNo(linha);
            for (int i = 0; i < m_os->RecordCount(); ++i) {
                m_os->SetRecNo(i + 1);
                if (marcadas.contains(m_os->FieldByName(QStringLiteral("PK_OSTI"))->AsLargeInt()))
                    grdOS->SetRowSelected(true);
            }
            // The loop leaves the cursor on the last record, so the clicked row is made current
            // again before its hours are shown.
            m_os->SetRecNo(linha);
        }
    }
    // The hours are shown whether or not a calculation ran or succeeded; a failed calculation
    // leaves the hour fields null, which shows as empty text.
    MostraHoras();
}

void TFrmContratoFechamento::MostraHoras()
{
    // SetValue below needs the record in edit or insert state, and Post in CarregaProcesso may
    // have left it browsing.
    if (m_parametros->State() != dsEdit && m_parametros->State() != dsInsert)
        m_parametros->Edit();
    for (const char* campo : CamposHoras) {
        TKxField* origem = m_os->FindField(QString::fromLatin1(campo));
        // A null or absent column gives empty text, so hour fields from an earlier order are
        // overwritten with blanks rather than kept.
        const QString texto = origem && !origem->IsNull()
                                  ? TContratoFechamentoHandle::FormataHoras(int(origem->AsLargeInt()))
                                  : QString();
        m_parametros->FieldByName(QString::fromLatin1(campo))->SetValue(texto);
    }
}

void TFrmContratoFechamento::MarcarTodasClick()
{
    // The button's caption holds the mode: any text but "Desmarcar" means tick all, and the
    // caption is flipped right after.
    const bool marcar = lblMarcarTodas->text() != QLatin1String("Desmarcar");
    // The current record is restored afterwards; when the data set is inactive the value is 0 and
    // nothing is restored.
    const int linha = m_os->Active() ? m_os->RecNo() : 0;
    grdOS->SelectAllRows(marcar);
    lblMarcarTodas->setText(marcar ? QStringLiteral("Desmarcar") : QStringLiteral("Marcar Todas"));
    if (linha > 0)
        m_os->SetRecNo(linha);
}

QVector<qint64> TFrmContratoFechamento::Selecionadas() const
{
    QVector<qint64> chaves;
    if (!m_os->Active())
        return chaves;
    for (int i = 0; i < m_os->RecordCount(); ++i) {
        // The tick index is 0-based and the record number 1-based. Moving the cursor here is a
        // side effect, so callers that care restore their position afterwards.
        if (grdOS->RowTicked(i)) {
            m_os->SetRecNo(i + 1);
            chaves << m_os->FieldByName(QStringLiteral("PK_OSTI"))->AsLargeInt();
        }
    }
    return chaves;
}

void TFrmContratoFechamento::GerarFaturamentoClick()
{
    if (Pergunta(QStringLiteral("Deseja gerar o faturamento dos itens selecionados?")) != IDYES)
        return;
    // Selecionadas moves the cursor, so the position is saved and restored before ItemDaLinha
    // reads the current rows.
    const int linha = m_os->Active() ? m_os->RecNo() : 0;
    const QVector<qint64> chaves = Selecionadas();
    if (linha > 0)
        m_os->SetRecNo(linha);
    const TItemFechamento item = TContratoFechamentoHandle::ItemDaLinha(m_contratos.get());
    // A zero item key means no usable contract row, and the method returns without a message.
    if (item.pk_contratoitem == 0)
        return;
    TResultadoFechamento resultado;
    // The ticked keys go in as a set, duplicates removed, together with all order lines read from
    // m_os.
    m_handle->GeraFaturamento(QSet<qint64>(chaves.begin(), chaves.end()),
                              TContratoFechamentoHandle::LancamentosDe(m_os.get()), item, resultado);
    m_handle->CarregaFaturamento(m_contratos->FieldByName(QStringLiteral("pk_Contrato"))->AsLargeInt(),
                                 m_faturamento.get());
    grdFaturamento->Rebind();
    // The success message appears whenever GeraFaturamento returns without throwing; exceptions
    // reach the KxProtege wrapper set up in the constructor.
    KxShowMessage(QStringLiteral("Geração efetuada com sucesso!"));
}
