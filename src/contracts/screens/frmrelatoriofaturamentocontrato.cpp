/*
 * Produces a billing-summary report per client. The first page takes the emission period, one
 * client or all of them (optionally only names starting with a given letter), and an optional
 * due-date filter; the second page offers print, view, e-mail and Excel actions. Each action
 * builds a client list with Clientes, fetches each client's summary with Dados, skipping clients
 * with no rows, and builds the report with Relatorio; m_dados holds the current client's data
 * while its report is used. Choosing and opening a folder, showing one report and exporting go
 * through the members PedePasta, AbrePasta, Mostra and Exporta, set in the constructor.
 */
#include "frmrelatoriofaturamentocontrato.h"

#include "contratomanutencaohandle.h"
#include "contratoresumofaturamento.h"

#include "config.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxsysutils.h"
#include "kxwaitsink.h"
#include "relatorio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

const QString TFrmRelatorioFaturamentoContrato::MsgPasta = QStringLiteral("É necessario selecionar uma pasta destino.");
const QString TFrmRelatorioFaturamentoContrato::MsgConcluido =
    QStringLiteral("Processo concluido.\r\nA pasta será aberta para que voce possa visualizar os arquivos.");

namespace frmrelatoriofaturamentocontrato {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setCalendarPopup(true);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return data;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    return botao;
}

} // namespace frmrelatoriofaturamentocontrato

using namespace frmrelatoriofaturamentocontrato;

TFrmRelatorioFaturamentoContrato::TFrmRelatorioFaturamentoContrato(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmRelatorioFaturamentoContrato"));
    setWindowTitle(QStringLiteral("Relatório de Faturamento"));
    resize(760, 520);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Parametros"));
    // Relies on the base wizard having already given tsBegin a vertical box layout.
    auto* coluna = static_cast<QVBoxLayout*>(tsBegin->layout());

    auto* emissao = new QGroupBox(QStringLiteral("Período de Emissão"), tsBegin);
    auto* formEmissao = new QFormLayout(emissao);
    edtDataInicial = Data(emissao, "edtDataInicial");
    edtDataFinal = Data(emissao, "edtDataFinal");
    formEmissao->addRow(QStringLiteral("Data Inicial"), edtDataInicial);
    formEmissao->addRow(QStringLiteral("Data Final"), edtDataFinal);
    coluna->addWidget(emissao);

    auto* grupoCliente = new QGroupBox(QStringLiteral("Informe um Cliente - Opcional"), tsBegin);
    auto* formCliente = new QFormLayout(grupoCliente);
    cbCliente = new QComboBox(grupoCliente);
    cbCliente->setObjectName(QStringLiteral("cbCliente"));
    chkTodos = new QCheckBox(QStringLiteral("Emitir/Enviar para todos os Cliente Configurados"), grupoCliente);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    edtLetraInicial = new QLineEdit(grupoCliente);
    edtLetraInicial->setObjectName(QStringLiteral("edtLetraInicial"));
    formCliente->addRow(QStringLiteral("Cliente"), cbCliente);
    formCliente->addRow(QString(), chkTodos);
    formCliente->addRow(QStringLiteral("Letra Inicial"), edtLetraInicial);
    coluna->addWidget(grupoCliente);

    auto* vencimento = new QGroupBox(QStringLiteral("Período de Vencimento"), tsBegin);
    auto* formVencimento = new QFormLayout(vencimento);
    chkVencimento = new QCheckBox(QStringLiteral("Filtrar por Vencimento"), vencimento);
    chkVencimento->setObjectName(QStringLiteral("chkVencimento"));
    edtVencimentoInicial = Data(vencimento, "edtVencimentoInicial");
    edtVencimentoFinal = Data(vencimento, "edtVencimentoFinal");
    formVencimento->addRow(QString(), chkVencimento);
    formVencimento->addRow(QStringLiteral("Data Inicial"), edtVencimentoInicial);
    formVencimento->addRow(QStringLiteral("Data Final"), edtVencimentoFinal);
    coluna->addWidget(vencimento);
    coluna->addStretch(1);

    tsRelatorio = new QWidget(Pages);
    tsRelatorio->setObjectName(QStringLiteral("tsRelatorio"));
    auto* colRelatorio = new QVBoxLayout(tsRelatorio);
    auto* botoes = new QHBoxLayout;
    btnImprimir = Botao(tsRelatorio, "btnImprimir", QStringLiteral("Imprimir"));
    btnVisualizar = Botao(tsRelatorio, "btnVisualizar", QStringLiteral("Visualizar"));
    btnEmail = Botao(tsRelatorio, "btnEmail", QStringLiteral("Enviar por E-mail   "));
    btnExcel = Botao(tsRelatorio, "btnExcel", QStringLiteral("Exportar Excel"));
    for (QPushButton* botao : {btnImprimir, btnVisualizar, btnEmail, btnExcel})
        botoes->addWidget(botao);
    colRelatorio->addLayout(botoes);
    grpLog = new QGroupBox(QStringLiteral("Log do Envio de e-mail"), tsRelatorio);
    grpLog->setObjectName(QStringLiteral("grpLog"));
    auto* colLog = new QVBoxLayout(grpLog);
    memLog = new QPlainTextEdit(grpLog);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    colLog->addWidget(memLog);
    grpLog->hide();
    colRelatorio->addWidget(grpLog, 1);
    Pages->addTab(tsRelatorio, QStringLiteral("Relatorio"));
    SetPaginas({tsBegin, tsRelatorio});

    // One slot serves both boxes: the client combo is off while all clients are chosen, and the
    // due-date edits are on only while the due-date filter is.
    const auto estados = [this] {
        cbCliente->setEnabled(!chkTodos->isChecked());
        edtVencimentoInicial->setEnabled(chkVencimento->isChecked());
        edtVencimentoFinal->setEnabled(chkVencimento->isChecked());
    };
    connect(chkTodos, &QCheckBox::toggled, this, estados);
    connect(chkVencimento, &QCheckBox::toggled, this, estados);
    // The direct call after setChecked syncs the states even when the box was already checked and
    // toggled did not fire.
    chkTodos->setChecked(true);
    estados();
    // textEdited fires only on user edits, so the setText here does not call this slot again.
    connect(edtLetraInicial, &QLineEdit::textEdited, this,
            [this](const QString& texto) { edtLetraInicial->setText(texto.toUpper()); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([&] { Imprime(); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { KxProtege([&] { Visualiza(); }); });
    connect(btnEmail, &QPushButton::clicked, this, [this] { KxProtege([&] { EnviaEmail(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { KxProtege([&] { ExportaExcel(); }); });

    PedePasta = [this] { return QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta destino")); };
    AbrePasta = [](const QString& pasta) { OpenExplorer(pasta); };
    // One client's summary opens as a PDF in the desktop's viewer.
    Mostra = [](const TRelatorio& relatorio) {
        // A fixed name in the temp folder, so each view overwrites the file of the one before.
        const QString arquivo = QDir(QDir::tempPath()).filePath(QStringLiteral("ResumoFaturamento.pdf"));
        relatorio.GeraPDF(arquivo);
        OpenExplorer(arquivo);
    };
    Exporta = [this](TKxDataSet* dados) {
        const QString arquivo = QFileDialog::getSaveFileName(this, windowTitle(), QString(), QStringLiteral("*.xlsx"));
        // A cancelled dialog returns an empty name, and nothing is exported.
        if (!arquivo.isEmpty())
            TContratoManutencaoHandle::ExportaResumoExcel(dados, arquivo);
    };
}

TFrmRelatorioFaturamentoContrato::~TFrmRelatorioFaturamentoContrato() = default;

void TFrmRelatorioFaturamentoContrato::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // All four dates start at the default connection's date rather than the local clock.
    const QDate hoje = GetDefaultConnection()->DATE();
    for (QDateEdit* data : {edtDataInicial, edtDataFinal, edtVencimentoInicial, edtVencimentoFinal})
        data->setDate(hoje);
    cbCliente->clear();
    // The blank first item carries 0, which Clientes treats as no client chosen.
    cbCliente->addItem(QString(), 0);
    for (const kxsql::TRow& linha :
         kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT PK_CLIFOR, NOME FROM ALLCLIFOR WHERE CLIENTE = '1' "
                                                              "AND SITUACAO = 'A' ORDER BY NOME")))
        cbCliente->addItem(kxsql::Text(linha.value(1)).trimmed(), linha.value(0).toLongLong());
}

// With one client chosen the list holds that client or nothing; with all, it holds the handle's
// clients (only those configured for the summary when configurados) whose upper-cased name starts
// with the upper-cased letter, so "A" keeps both "Alfa" and "andrade".
QVector<TFrmRelatorioFaturamentoContrato::TCliente> TFrmRelatorioFaturamentoContrato::Clientes(bool configurados)
{
    QVector<TCliente> clientes;
    if (!chkTodos->isChecked()) {
        if (cbCliente->currentData().toLongLong() > 0)
            clientes.append({cbCliente->currentData().toLongLong(), cbCliente->currentText()});
        return clientes;
    }
    std::unique_ptr<TKxDataSet> lista =
        configurados ? TContratoManutencaoHandle::GetClientesResumo() : TContratoManutencaoHandle::GetClientes();
    const QString letra = edtLetraInicial->text().trimmed().toUpper();
    for (lista->First(); !lista->Eof(); lista->Next()) {
        const QString nome = lista->FieldByName(QStringLiteral("NOME"))->AsString().trimmed();
        if (!letra.isEmpty() && !nome.toUpper().startsWith(letra))
            continue;
        clientes.append({lista->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt(), nome});
    }
    return clientes;
}

std::unique_ptr<TKxDataSet> TFrmRelatorioFaturamentoContrato::Dados(qint64 cliente)
{
    std::unique_ptr<TKxDataSet> dados = TContratoManutencaoHandle::GetResumoFaturamento(
        cliente, chkVencimento->isChecked(), edtDataInicial->date(), edtDataFinal->date(), edtVencimentoInicial->date(),
        edtVencimentoFinal->date());
    // No data and an empty result both give null, which every caller skips.
    if (!dados || dados->IsEmpty())
        return nullptr;
    return dados;
}

std::unique_ptr<TRelatorio> TFrmRelatorioFaturamentoContrato::Relatorio(TKxDataSet* dados, const TCliente& cliente)
{
    return TContratoResumoFaturamento::CriaRelatorio(
        dados, TContratoResumoFaturamento::Periodo(edtDataInicial->date(), edtDataFinal->date()),
        TContratoResumoFaturamento::TextoCliente(cliente.chave, cliente.nome));
}

void TFrmRelatorioFaturamentoContrato::Imprime()
{
    // Printing takes every active client, not only the configured ones.
    for (const TCliente& cliente : Clientes(false)) {
        m_dados = Dados(cliente.chave);
        if (m_dados)
            Relatorio(m_dados.get(), cliente)->Imprime();
    }
}

void TFrmRelatorioFaturamentoContrato::Visualiza()
{
    const QVector<TCliente> clientes = Clientes(false);
    // A single chosen client is shown on screen; with all clients, one PDF per client is written
    // into a chosen folder.
    if (!chkTodos->isChecked()) {
        for (const TCliente& cliente : clientes) {
            m_dados = Dados(cliente.chave);
            if (m_dados)
                Mostra(*Relatorio(m_dados.get(), cliente));
        }
        return;
    }
    // With no clients the folder is never asked for, the empty path fails the check below, and
    // MsgPasta is shown.
    const QString pasta = clientes.isEmpty() ? QString() : PedePasta();
    if (pasta.trimmed().isEmpty()) {
        Mensagem(MsgPasta);
        return;
    }
    {
        // The wait guard lives only in this block, so it ends before the closing message appears.
        TKxWaitGuard espera(QStringLiteral("Gerando Relatório... Aguarde."));
        for (const TCliente& cliente : clientes) {
            m_dados = Dados(cliente.chave);
            if (m_dados)
                Relatorio(m_dados.get(), cliente)
                    ->GeraPDF(TContratoResumoFaturamento::NomeArquivo(
                        pasta, TContratoResumoFaturamento::TextoCliente(cliente.chave, cliente.nome)));
        }
    }
    Mensagem(MsgConcluido);
    AbrePasta(pasta);
}

void TFrmRelatorioFaturamentoContrato::EnviaEmail()
{
    // The general configuration's temp folder is handed to each send.
    const QString temporaria = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString();
    // m_log keeps lines across runs; antes marks where this run starts so only its own lines are
    // shown, even when a send throws and the error is rethrown after showing them.
    const int antes = int(m_log.size());
    try {
        TKxWaitGuard espera(QStringLiteral("Gerando Relatório... Aguarde."));
        for (const TCliente& cliente : Clientes(true)) {
            m_dados = Dados(cliente.chave);
            if (m_dados)
                TContratoResumoFaturamento::EnviaPorEmail(*Relatorio(m_dados.get(), cliente), temporaria, cliente.chave,
                                                          m_log);
        }
    } catch (...) {
        if (m_log.size() > antes) {
            memLog->appendPlainText(m_log.mid(antes).join(QLatin1Char('\n')));
            grpLog->show();
        }
        throw;
    }
    // Each send adds the lines it gathered.
    if (m_log.size() > antes) {
        memLog->appendPlainText(m_log.mid(antes).join(QLatin1Char('\n')));
        grpLog->show();
    }
}

void TFrmRelatorioFaturamentoContrato::ExportaExcel()
{
    // Export uses the configured clients only, and Exporta asks for a file name once per client
    // with data.
    for (const TCliente& cliente : Clientes(true)) {
        m_dados = Dados(cliente.chave);
        if (m_dados)
            Exporta(m_dados.get());
    }
}
