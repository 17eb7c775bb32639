#include "frmchequeterceirotitulos.h"

#include "chequeterceirotelas.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "sqlcomando.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmChequeTerceiroTitulos::TFrmChequeTerceiroTitulos(const TLado& lado, QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using chequeterceirotelas::NovaData;
    using chequeterceirotelas::Protegido;
    using chequeterceirotelas::U;
    setObjectName(QString::fromLatin1(lado.Nome));
    setWindowTitle(lado.Titulo);
    resize(760, 540);

    m_filtro = chequeterceirotelas::NovoFiltro(
        this, {chequeterceirotelas::Campo("Fk_CliFor", ftInteger), chequeterceirotelas::Campo("Fk_Banco", ftString, 3)});
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(m_filtro);

    tsFiltros = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(lado.Instrucao);
    auto* filtros = static_cast<QVBoxLayout*>(tsBegin->layout());
    FK_CliFor = new TKxLocateCode(tsBegin);
    FK_CliFor->setObjectName(QStringLiteral("FK_CliFor"));
    FK_CliFor->SetCaption(lado.CliFor);
    FK_CliFor->LocateTable = QStringLiteral("AllCliFor");
    FK_CliFor->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    FK_CliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliFor->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CliFor->SetLocateWhere(lado.CondicaoCliFor);
    FK_CliFor->SetDataSource(m_dsFiltro);
    FK_CliFor->SetDataField(QStringLiteral("Fk_CliFor"));
    auto* periodo = new QGroupBox(U("Período"), tsBegin);
    auto* gradePeriodo = new QGridLayout(periodo);
    rbVencimento = new QRadioButton(QStringLiteral("Vencimento"), periodo);
    rbPrevisao = new QRadioButton(U("Previsão"), periodo);
    rbVencimento->setChecked(true);
    dtVencimentoIni = NovaData(periodo, QStringLiteral("dtVencimentoIni"));
    dtVencimentoFim = NovaData(periodo, QStringLiteral("dtVencimentoFim"));
    dtPrevisaoIni = NovaData(periodo, QStringLiteral("dtPrevisaoIni"));
    dtPrevisaoFim = NovaData(periodo, QStringLiteral("dtPrevisaoFim"));
    gradePeriodo->addWidget(rbVencimento, 0, 0);
    gradePeriodo->addWidget(dtVencimentoIni, 0, 1);
    gradePeriodo->addWidget(dtVencimentoFim, 0, 2);
    gradePeriodo->addWidget(rbPrevisao, 1, 0);
    gradePeriodo->addWidget(dtPrevisaoIni, 1, 1);
    gradePeriodo->addWidget(dtPrevisaoFim, 1, 2);
    filtros->addWidget(FK_CliFor);
    filtros->addWidget(periodo);
    filtros->addStretch(1);
    const auto habilitaPeriodo = [this] {
        dtVencimentoIni->setEnabled(rbVencimento->isChecked());
        dtVencimentoFim->setEnabled(rbVencimento->isChecked());
        dtPrevisaoIni->setEnabled(rbPrevisao->isChecked());
        dtPrevisaoFim->setEnabled(rbPrevisao->isChecked());
    };
    connect(rbVencimento, &QRadioButton::toggled, this, habilitaPeriodo);
    habilitaPeriodo();

    tsTitulos = new QWidget;
    auto* titulos = new QVBoxLayout(tsTitulos);
    dbgTitulos = new TKxDbGrid(tsTitulos);
    dbgTitulos->setObjectName(QStringLiteral("dbgTitulos"));
    dbgTitulos->SetCheckField(true);
    dbgTitulos->Columns() = QList<TKxDbGridColumn>{chequeterceirotelas::ColunaMarca()} + lado.Colunas;
    dbgTitulos->ColumnsChanged();
    chequeterceirotelas::FormataValores(dbgTitulos, lado.Valores);
    m_dsTitulos = new TKxDataSource(this);
    auto* botoesTitulos = new QHBoxLayout;
    btMarcarTodosTitulos = new QPushButton(QStringLiteral("Marcar Todos"), tsTitulos);
    btDesmarcarTodosTitulos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsTitulos);
    lblStatusTitulos = new QLabel(tsTitulos);
    botoesTitulos->addWidget(btMarcarTodosTitulos);
    botoesTitulos->addWidget(btDesmarcarTodosTitulos);
    botoesTitulos->addStretch(1);
    botoesTitulos->addWidget(lblStatusTitulos);
    titulos->addWidget(dbgTitulos, 1);
    titulos->addLayout(botoesTitulos);
    Pages->addTab(tsTitulos, U("Seleção de Títulos"));

    connect(btMarcarTodosTitulos, &QPushButton::clicked, this, [this] { Protegido([this] { MarcaTitulos(true); }); });
    connect(btDesmarcarTodosTitulos, &QPushButton::clicked, this,
            [this] { Protegido([this] { MarcaTitulos(false); }); });
    dbgTitulos->OnAfterSelect = [this](TKxDbGrid*) { Protegido([this] { AtualizaStatus(); }); };
}

TFrmChequeTerceiroTitulos::~TFrmChequeTerceiroTitulos()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
}

void TFrmChequeTerceiroTitulos::CriaProcesso()
{
    tsProcesso = new QWidget;
    auto* processo = new QVBoxLayout(tsProcesso);
    lblProcesso = new QLabel(tsProcesso);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    processo->addWidget(lblProcesso);
    processo->addStretch(1);
    Pages->addTab(tsProcesso, QStringLiteral("Processo"));
}

void TFrmChequeTerceiroTitulos::PaginaExibida(QWidget* sheet)
{
    if (!m_ativo)
        return;
    chequeterceirotelas::Protegido([&] {
        if (sheet == tsTitulos && PaginaAnterior() == tsFiltros)
            tsTitulosShow();
        else if (sheet == tsCheques && ChequesDesde(PaginaAnterior()))
            tsChequesShow();
        else if (sheet == tsProcesso)
            tsProcessoShow();
    });
}

void TFrmChequeTerceiroTitulos::MarcaTitulos(bool marcar)
{
    dbgTitulos->SelectAllRows(marcar);
    AtualizaStatus();
}

qint64 TFrmChequeTerceiroTitulos::CliFor() const
{
    TKxField* f = m_filtro->FieldByName(QStringLiteral("Fk_CliFor"));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

void TFrmChequeTerceiroTitulos::SetCliFor(qint64 cliFor)
{
    m_filtro->Edit();
    m_filtro->FieldByName(QStringLiteral("Fk_CliFor"))->SetAsLargeInt(cliFor);
    m_filtro->Post();
}

void TFrmChequeTerceiroTitulos::IniciaPeriodo(const QDate& hoje)
{
    const QDate inicio(hoje.year(), hoje.month(), 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    dtVencimentoIni->setDate(inicio);
    dtVencimentoFim->setDate(fim);
    dtPrevisaoIni->setDate(inicio);
    dtPrevisaoFim->setDate(fim);
}

QString TFrmChequeTerceiroTitulos::TipoPeriodo() const
{
    return rbVencimento->isChecked() ? QStringLiteral("V") : QStringLiteral("P");
}

QDate TFrmChequeTerceiroTitulos::InicioPeriodo() const
{
    return rbVencimento->isChecked() ? dtVencimentoIni->date() : dtPrevisaoIni->date();
}

QDate TFrmChequeTerceiroTitulos::FimPeriodo() const
{
    return rbVencimento->isChecked() ? dtVencimentoFim->date() : dtPrevisaoFim->date();
}

void TFrmChequeTerceiroTitulos::AbreTitulos(const TSqlComando& sql)
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
    m_titulos = sql.CriaQuery();
    m_titulos->Open();
    m_dsTitulos->SetDataSet(m_titulos.get());
    dbgTitulos->SetDataSource(m_dsTitulos);
}

TKxDecimal TFrmChequeTerceiroTitulos::TotalTitulos(const QString& campoSaldo) const
{
    return chequeterceirotelas::SomaMarcados(dbgTitulos, m_titulos.get(), campoSaldo);
}

void TFrmChequeTerceiroTitulos::MostraStatusTitulos(const QString& rotulo, const TKxDecimal& total)
{
    lblStatusTitulos->setText(QStringLiteral(" %1 listado(s)   %2 selecionado(s)   %3: %4")
                                  .arg(m_titulos && m_titulos->Active() ? m_titulos->RecordCount() : 0)
                                  .arg(dbgTitulos->SelectedCount())
                                  .arg(rotulo, chequeterceirotelas::Formata(total)));
}

void TFrmChequeTerceiroTitulos::MostraExcedente(const TKxDecimal& cheques, const TKxDecimal& titulos)
{
    const TKxDecimal excedente = cheques - titulos;
    edtExcedente->setText(chequeterceirotelas::Formata(excedente.Sign() > 0 ? excedente : TKxDecimal()));
}

bool TFrmChequeTerceiroTitulos::PerguntaLiquidar(const TKxDecimal& cheques, const TKxDecimal& titulos)
{
    using chequeterceirotelas::U;
    return cheques < titulos && Pergunta(U("O Valor Total dos Cheques é inferior ao \rValor Total de Títulos a "
                                            "serem baixados.\rDeseja Liquidar esses Títulos ?")) == IDYES;
}

void TFrmChequeTerceiroTitulos::ExecutaProcesso(const std::function<void()>& processo)
{
    DesabilitaBotoes({bwAvancar, bwVoltar, bwCancelar});
    lblProcesso->clear();
    try {
        processo();
    } catch (...) {
        // Nothing was written: the user may go back and correct.
        HabilitaBotoes({bwVoltar, bwCancelar});
        throw;
    }
    lblProcesso->setText(chequeterceirotelas::U("Processo Concluído"));
}
