/*
 * Builds and drives a four-page wizard that readjusts a company's contracts up to a date. The
 * pages are filters with optional e-mail details, a client list to tick, the readjusted contracts,
 * and a printable check page. PaginaExibida runs each page's step when it is shown: the client
 * page loads candidates from the handle, the results page runs the readjustment, and the last page
 * writes and shows the HTML page. Ticks in the client grid are passed to the handle contract by
 * contract. The e-mail copy flag, subject and body are kept between runs in an environment store,
 * loaded in FormCreate and saved in Processa.
 */
#include "frmcontratoreajustecalcular.h"

#include "config.h"
#include "contratomanutencaoreajustehandle.h"
#include "environmentpesist.h"
#include "erpinfo.h"
#include "frmvisualizahtml.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxsysutils.h"
#include "kxwaitsink.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// True only when the general config value, trimmed, is exactly "1"; it then switches printing to
// an external browser.
bool NoNavegador()
{
    return GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
}

// A blank first entry carries key 0, so leaving the combo unset passes 0 on. Each query row must
// bring the key in column 0 and the text in column 1.
void CarregaLista(QComboBox* lista, const QString& sql)
{
    lista->clear();
    lista->addItem(QString(), 0);
    for (const kxsql::TRow& l : kxsql::Select(GetDefaultConnection(), sql))
        lista->addItem(kxsql::Text(l[1]).trimmed(), kxsql::Key(l[0]));
}

} // namespace

TFrmContratoReajusteCalcular::TFrmContratoReajusteCalcular(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_processo(std::make_unique<TContratoManutencaoReajusteHandle>())
    , m_reajustados(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmContratoReajusteCalcular"));
    setWindowTitle(QStringLiteral("Reajustar Contratos"));
    resize(900, 620);
    m_dsReajustados = new TKxDataSource(this);

    // --- "Apresentação"
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Apresentação"));
    Label2->hide();
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    auto* form = new QFormLayout(filtros);
    Empresa = new QSpinBox(filtros);
    Empresa->setObjectName(QStringLiteral("Empresa"));
    Empresa->setRange(0, 999999);
    edtData = new QDateEdit(filtros);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    chkSimulacao = new QCheckBox(QStringLiteral("Simulação"), filtros);
    chkSimulacao->setObjectName(QStringLiteral("chkSimulacao"));
    // Simulation starts ticked, so a run that is not confirmed changes nothing.
    chkSimulacao->setChecked(true);
    chkEnviaEmail = new QCheckBox(QStringLiteral("Enviar E-MAIL sobre Reajustes"), filtros);
    chkEnviaEmail->setObjectName(QStringLiteral("chkEnviaEmail"));
    cbPeriodoCobranca = new QComboBox(filtros);
    cbPeriodoCobranca->setObjectName(QStringLiteral("cbPeriodoCobranca"));
    form->addRow(QStringLiteral("Empresa"), Empresa);
    form->addRow(QStringLiteral("Reajustar até"), edtData);
    form->addRow(chkSimulacao);
    form->addRow(chkEnviaEmail);
    form->addRow(QStringLiteral("Tipo de cobrança"), cbPeriodoCobranca);

    grpEmail = new QGroupBox(QStringLiteral("Detalhes para envio E-mail"), tsBegin);
    grpEmail->setObjectName(QStringLiteral("grpEmail"));
    auto* email = new QFormLayout(grpEmail);
    chkCopia = new QCheckBox(QStringLiteral("Receber cópia"), grpEmail);
    chkCopia->setObjectName(QStringLiteral("chkCopia"));
    cbDepto = new QComboBox(grpEmail);
    cbDepto->setObjectName(QStringLiteral("cbDepto"));
    edtAssunto = new QLineEdit(grpEmail);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    edtAssunto->setMaxLength(255);
    memCorpo = new QPlainTextEdit(grpEmail);
    memCorpo->setObjectName(QStringLiteral("memCorpo"));
    email->addRow(chkCopia);
    email->addRow(QStringLiteral("Utilizar e-mail do contato no Departamento"), cbDepto);
    email->addRow(QStringLiteral("Assunto para o e-mail"), edtAssunto);
    email->addRow(QStringLiteral("Corpo do e-mail"), memCorpo);
    email->addRow(new QLabel(QStringLiteral("Usar TAGs\n<cliente> - Nome do Cliente\n<contrato> - Núm. do Contrato\n"
                                            "<licenca> - Número da licença\n<datareajuste> - Próximo Reajuste"),
                             grpEmail));
    // The e-mail details stay hidden until EmailClick shows them.
    grpEmail->setVisible(false);
    auto* inicio = wizardpaginas::Layout(tsBegin);
    inicio->addWidget(filtros);
    inicio->addWidget(grpEmail, 1);
    inicio->addStretch(0);

    // --- "Selecione os clientes"
    tsClientes = wizardpaginas::NovaPagina(Pages, QStringLiteral("Selecione os clientes"), "tsClientes");
    chkTodosClientes = new QCheckBox(QStringLiteral("Todos os Clientes"), tsClientes);
    chkTodosClientes->setObjectName(QStringLiteral("chkTodosClientes"));
    // With all clients ticked the grid starts disabled, matching the toggled handler below, which
    // enables it only when the box is cleared.
    chkTodosClientes->setChecked(true);
    chkTodosDaLista = new QCheckBox(QStringLiteral("Todos da Lista"), tsClientes);
    chkTodosDaLista->setObjectName(QStringLiteral("chkTodosDaLista"));
    grdClientes = new QTableWidget(0, 5, tsClientes);
    grdClientes->setObjectName(QStringLiteral("grdClientes"));
    grdClientes->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("numeroContrato"),
                                            QStringLiteral("pk_CliFor"), QStringLiteral("nome"),
                                            QStringLiteral("pk_Contrato")});
    grdClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdClientes->horizontalHeader()->setStretchLastSection(true);
    grdClientes->setEnabled(false);
    lblClientes = new QLabel(tsClientes);
    lblClientes->setObjectName(QStringLiteral("lblClientes"));
    auto* clientes = wizardpaginas::Layout(tsClientes);
    clientes->addWidget(chkTodosClientes);
    clientes->addWidget(grdClientes, 1);
    clientes->addWidget(chkTodosDaLista);
    clientes->addWidget(lblClientes);

    // --- "Contratos reajustados"
    tsReajustados = wizardpaginas::NovaPagina(Pages, QStringLiteral("Contratos reajustados"), "tsReajustados");
    using wizardpaginas::Coluna;
    grdReajustados = wizardpaginas::Grade(
        tsReajustados, "grdReajustados", m_dsReajustados,
        {Coluna("NumeroContrato", "Número do Contrato", 110), Coluna("Nome", "Cliente", 240),
         Coluna("valorAnterior", "Valor Anterior", 100), Coluna("indice", "Indice ", 80),
         Coluna("percentualAplicado", "Percentual/Cotação", 110), Coluna("valorAtual", "Valor Atual", 100)});
    wizardpaginas::Layout(tsReajustados)->addWidget(grdReajustados, 1);

    // --- "Impressão"
    tsImpressao = wizardpaginas::NovaPagina(Pages, QStringLiteral("Impressão"), "tsImpressao");
    WebBrowser = new QTextBrowser(tsImpressao);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), tsImpressao);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    wizardpaginas::Layout(tsImpressao)->addWidget(WebBrowser, 1);
    wizardpaginas::Layout(tsImpressao)->addWidget(btnImprimir, 0, Qt::AlignRight);
    SetPaginas({tsBegin, tsClientes, tsReajustados, tsImpressao});

    connect(chkEnviaEmail, &QCheckBox::clicked, this, [this] { EmailClick(); });
    connect(chkCopia, &QCheckBox::clicked, this, [this] { EmailClick(); });
    connect(chkTodosClientes, &QCheckBox::toggled, this,
            [this](bool todos) { grdClientes->setEnabled(!todos); });
    connect(chkTodosDaLista, &QCheckBox::clicked, this, [this] { KxProtege([&] { TodosDaListaClick(); }); });
    // Only tick-column changes made by the user are forwarded. m_marcando silences the changes
    // made while the grid is filled or ticked in bulk, so MarcaLinha is not re-entered through
    // this signal.
    connect(grdClientes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_marcando && item->column() == 0)
            KxProtege([&] { MarcaLinha(item->row(), item->checkState() == Qt::Checked); });
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([&] { btnImprimirClick(); }); });
}

// m_reajustados is destroyed before the QDialog base deletes the data source, so the source is
// unbound here to keep it from pointing at a freed data set.
TFrmContratoReajusteCalcular::~TFrmContratoReajusteCalcular()
{
    m_dsReajustados->SetDataSet(nullptr);
}

// The base setup runs first. The date comes from the connection and the company from the session.
// m_ambiente is created only here, so Processa depends on FormCreate having run.
void TFrmContratoReajusteCalcular::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    edtData->setDate(GetDefaultConnection()->DATE());
    Empresa->setValue(RunTimeSession()->GetERPInfo()->IdEmpresa);
    if (NoNavegador())
        btnImprimir->setText(QStringLiteral("Carregar no Browser"));
    CarregaLista(cbPeriodoCobranca, QStringLiteral("SELECT PK_CONTRATOPERIODOCOBRANCA, DESCRICAO FROM "
                                                   "CONTRATOPERIODOCOBRANCA ORDER BY PK_CONTRATOPERIODOCOBRANCA"));
    CarregaLista(cbDepto, QStringLiteral("SELECT PK_DEPARTAMENTO, DESCRICAO FROM DEPARTCONTATO ORDER BY DESCRICAO"));
    m_ambiente = new TEnvironmentPesist(this);
    if (m_ambiente->HasValue(QStringLiteral("copia")))
        chkCopia->setChecked(m_ambiente->GetValue(QStringLiteral("copia")).toString() == QLatin1String("1"));
    if (m_ambiente->HasValue(QStringLiteral("assunto")))
        edtAssunto->setText(m_ambiente->GetValue(QStringLiteral("assunto")).toString());
    if (m_ambiente->HasValue(QStringLiteral("corpo")))
        memCorpo->setPlainText(m_ambiente->GetValue(QStringLiteral("corpo")).toString());
}

// The simulation box follows the e-mail box both ways. Unticking e-mail also unticks Simulação and
// unlocks it, so a later dry run needs it ticked again.
void TFrmContratoReajusteCalcular::EmailClick()
{
    // An e-mail run is always a simulation.
    const bool email = chkEnviaEmail->isChecked();
    chkSimulacao->setChecked(email);
    chkSimulacao->setEnabled(!email);
    grpEmail->setVisible(email);
}

// Pages are ignored until the form is activated. Clients reload only when arriving from the first
// page, so going back from the results keeps the ticks. The results page reprocesses every time it
// is shown, including on the way back from the print page. Errors are shown here instead of
// propagating.
void TFrmContratoReajusteCalcular::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado())
        return;
    try {
        if (sheet == tsClientes) {
            HabilitaBotoes({bwAvancar, bwVoltar, bwFinalizar, bwCancelar});
            if (PaginaAnterior() == tsBegin)
                CarregaClientes();
        } else if (sheet == tsReajustados) {
            Processa();
        } else if (sheet == tsImpressao) {
            GeraPagina();
        }
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void TFrmContratoReajusteCalcular::CarregaClientes()
{
    TParametrosReajuste parametros;
    parametros.enviaemail = chkEnviaEmail->isChecked();
    parametros.copia = chkCopia->isChecked();
    parametros.fk_depto = cbDepto->currentData().toInt();
    parametros.assunto = edtAssunto->text();
    parametros.corpo = memCorpo->toPlainText();
    m_processo->SetDataProcessamento(edtData->date());
    m_processo->Empresa = Empresa->value();
    m_processo->SetDetalhesEmail(parametros, cbPeriodoCobranca->currentData().toInt());
    m_processo->SelecionaClientes();

    const auto& linhas = m_processo->Clientes();
    m_marcando = true;
    grdClientes->setRowCount(linhas.size());
    for (int i = 0; i < linhas.size(); ++i) {
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        marca->setCheckState(Qt::Unchecked);
        grdClientes->setItem(i, 0, marca);
        grdClientes->setItem(i, 1, new QTableWidgetItem(linhas[i].numeroContrato));
        grdClientes->setItem(i, 2, new QTableWidgetItem(QString::number(linhas[i].pk_clifor)));
        grdClientes->setItem(i, 3, new QTableWidgetItem(linhas[i].nome));
        grdClientes->setItem(i, 4, new QTableWidgetItem(QString::number(linhas[i].pk_contrato)));
    }
    m_marcando = false;
    chkTodosDaLista->setChecked(false);
    lblClientes->setText(QString::number(linhas.size()) + QStringLiteral(" cliente(s)"));
}

// Grid row i maps to the handle's i-th client; an index outside that list is ignored.
void TFrmContratoReajusteCalcular::MarcaLinha(int linha, bool marcada)
{
    const auto& linhas = m_processo->Clientes();
    if (linha >= 0 && linha < linhas.size())
        m_processo->MarcaContrato(linhas[linha].pk_contrato, marcada);
}

// Sets each tick and calls MarcaLinha directly, with itemChanged silenced by m_marcando, so each
// contract is marked exactly once.
void TFrmContratoReajusteCalcular::TodosDaListaClick()
{
    const bool marcar = chkTodosDaLista->isChecked();
    m_marcando = true;
    for (int i = 0; i < grdClientes->rowCount(); ++i) {
        grdClientes->item(i, 0)->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
        MarcaLinha(i, marcar);
    }
    m_marcando = false;
    grdClientes->setCurrentCell(0, 0);
}

// The e-mail settings are saved before processing, so they survive a run that throws. The
// parameters start from the handle's and take the e-mail fields from the page. Any e-mail run is
// forced to simulate. The data source is unbound while the result set is refilled. The grid is
// enabled only for a simulation.
void TFrmContratoReajusteCalcular::Processa()
{
    m_ambiente->SetValue(QStringLiteral("copia"), QStringLiteral("string"),
                         chkCopia->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_ambiente->SetValue(QStringLiteral("assunto"), QStringLiteral("string"), edtAssunto->text());
    m_ambiente->SetValue(QStringLiteral("corpo"), QStringLiteral("string"), memCorpo->toPlainText());
    m_ambiente->Save();

    TParametrosReajuste parametros = m_processo->Parametros();
    parametros.enviaemail = chkEnviaEmail->isChecked();
    parametros.copia = chkCopia->isChecked();
    parametros.fk_depto = cbDepto->currentData().toInt();
    parametros.assunto = edtAssunto->text();
    parametros.corpo = memCorpo->toPlainText();
    m_processo->SetDetalhesEmail(parametros, cbPeriodoCobranca->currentData().toInt());
    m_processo->Simulacao = chkSimulacao->isChecked() || chkEnviaEmail->isChecked();
    m_processo->ProcessaReajuste(chkTodosClientes->isChecked());
    m_dsReajustados->SetDataSet(nullptr);
    m_processo->PreencheContratosReajustados(m_reajustados.get());
    m_dsReajustados->SetDataSet(m_reajustados.get());
    grdReajustados->Rebind();
    grdReajustados->setEnabled(m_processo->Simulacao);
    // The contracts left as they were are told, each with its reason.
    QStringList falhas;
    // Every contract that carries an error text is listed in one message, with its number, client
    // and reason.
    for (const TContratoReajustado& r : m_processo->ContratosReajustados())
        if (!r.erro.isEmpty())
            falhas << QStringLiteral("Contrato %1 (%2): %3").arg(r.NumeroContrato, r.Nome, r.erro);
    if (!falhas.isEmpty())
        KxShowMessage(QStringLiteral("Contratos não reajustados:\n") + falhas.join(QLatin1Char('\n')));
}

// The handle writes the page and returns its path, which btnImprimirClick later needs. reload
// re-reads the file, so a page rewritten under the same path shows its new content.
void TFrmContratoReajusteCalcular::GeraPagina()
{
    // A session folder of its own: two users on one machine never share the page.
    m_pagina = m_processo->GravaConferencia(KxPastaSessao());
    WebBrowser->setSource(QUrl::fromLocalFile(m_pagina));
    WebBrowser->reload();
}

// Does nothing until a page has been generated. The config flag picks between opening the file in
// a browser and printing the widget's content.
void TFrmContratoReajusteCalcular::btnImprimirClick()
{
    if (m_pagina.isEmpty())
        return;
    if (NoNavegador())
        TFrmVisualizaHtml::AbreNavegador(m_pagina);
    else
        TFrmVisualizaHtml::PrintBrowser(WebBrowser);
}
