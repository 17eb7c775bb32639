/*
 * Runs the chosen consistency checks over the client and supplier register and shows the failing
 * rows as an HTML listing. The first page builds one check box per
 * TConfImportacaoHandle::TVerificacao, in enum order, plus buttons to mark or invert them all.
 * Advancing to the second page needs an existing temporary folder. Showing that page passes the
 * ticks, in the same order, to the handle created in FormCreate. It then builds the report from
 * the handle's data set, saves it to ArquivoRelatorio() and loads it into the viewer, where it can
 * be printed.
 */
#include "frmconfimpclinnf.h"

#include "config.h"
#include "frmvisualizahtml.h"
#include "htmlhandle.h"
#include "kxdataset.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The configured default temporary folder, trimmed; PodeAvancar rejects it when empty or missing.
QString PastaTemporaria()
{
    return GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
}

// True only when the KovaPlataforma setting is exactly "1" after trimming.
bool KovaPlataforma()
{
    return GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
}

}  // namespace

TfrmConfImpCliNNF::TfrmConfImpCliNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("frmConfImpCliNNF"));
    setWindowTitle(QStringLiteral("Conferência de Importação - Clientes"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Consistências a Analisar"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* caixas = new QGroupBox(tsBegin);
    auto* g = new QGridLayout(caixas);
    // The object names must follow the TVerificacao order, since entry v names the box for check
    // v.
    static const char* const kNomes[TConfImportacaoHandle::vQuantidade] = {
        "chkCNPJInv", "chkCodIBGEInv", "chkAtivInv", "chkTelInv", "chkEndInv", "chkNumInv",   "chkCepInv",
        "chkBaiInv",  "chkMunInv",     "chkUFInv",   "chkPaisInv", "chkCNPJEndInv", "chkIEInv"};
    // Boxes fill a grid seven rows tall, column by column: v % 7 is the row and v / 7 the column.
    // For example, v = 9 goes to row 2, column 1. Appending to Verificacoes in this loop keeps the
    // list indexed by TVerificacao.
    for (int v = 0; v < TConfImportacaoHandle::vQuantidade; ++v) {
        auto* c = new QCheckBox(TConfImportacaoHandle::Legenda(TConfImportacaoHandle::TVerificacao(v)), caixas);
        c->setObjectName(QLatin1String(kNomes[v]));
        g->addWidget(c, v % 7, v / 7);
        Verificacoes << c;
    }
    // The first and last boxes are the first and last enum values.
    chkCNPJInv = Verificacoes.first();
    chkIEInv = Verificacoes.last();
    inicio->addWidget(caixas);
    auto* botoes = new QHBoxLayout;
    btnMarcar = new QPushButton(QStringLiteral("&Marcar Todos"), tsBegin);
    btnMarcar->setObjectName(QStringLiteral("btnMarcar"));
    btnInverter = new QPushButton(QStringLiteral("&Inverter Marcação"), tsBegin);
    btnInverter->setObjectName(QStringLiteral("btnInverter"));
    botoes->addWidget(btnMarcar);
    botoes->addWidget(btnInverter);
    botoes->addStretch(1);
    inicio->addLayout(botoes);
    inicio->addStretch(1);
    connect(btnMarcar, &QPushButton::clicked, this, [this] { btnMarcarClick(); });
    connect(btnInverter, &QPushButton::clicked, this, [this] { btnInverterClick(); });

    tbsExecute = new QWidget(Pages);
    tbsExecute->setObjectName(QStringLiteral("tbsExecute"));
    auto* execucao = new QVBoxLayout(tbsExecute);
    WebBrowser = new TFrmVisualizaHtml(tbsExecute);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    execucao->addWidget(WebBrowser, 1);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), tbsExecute);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    execucao->addWidget(btnImprimir, 0, Qt::AlignLeft);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { btnImprimirClick(); }); });
    Pages->addTab(tbsExecute, QStringLiteral("Aguarde Processo"));
    SetPaginas({tsBegin, tbsExecute});
}

TfrmConfImpCliNNF::~TfrmConfImpCliNNF() = default;

void TfrmConfImpCliNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // The handle is created here rather than in the constructor, so tbsExecuteShow must not run
    // before FormCreate.
    m_handle = std::make_unique<TConfImportacaoHandle>();
    if (KovaPlataforma())
        btnImprimir->setText(QStringLiteral("Carregar no Browser"));
}

QString TfrmConfImpCliNNF::ArquivoRelatorio()
{
    return QDir(PastaTemporaria()).filePath(QStringLiteral("ConfImpCli.html"));
}

void TfrmConfImpCliNNF::btnMarcarClick()
{
    // The "tag" property is a toggle that starts unset, which toInt() reads as 0. The first click
    // therefore ticks every box and sets the tag to 1, and the next click unticks them and resets
    // it.
    const bool marca = btnMarcar->property("tag").toInt() == 0;
    for (QCheckBox* c : Verificacoes)
        c->setChecked(marca);
    btnMarcar->setProperty("tag", marca ? 1 : 0);
    btnMarcar->setText(marca ? QStringLiteral("&Desmarcar Todos") : QStringLiteral("&Marcar Todos"));
}

void TfrmConfImpCliNNF::btnInverterClick()
{
    for (QCheckBox* c : Verificacoes)
        c->setChecked(!c->isChecked());
}

bool TfrmConfImpCliNNF::PodeAvancar(QWidget* nextPage)
{
    // Only the move onto the report page is checked, because only that page writes a file into the
    // temporary folder.
    if (nextPage != tbsExecute)
        return true;
    const QString pasta = PastaTemporaria();
    if (pasta.isEmpty() || !QDir(pasta).exists()) {
        Mensagem(QStringLiteral("Diretório temporário não configurado na configuração padrão!"), 0);
        return false;
    }
    return true;
}

void TfrmConfImpCliNNF::PaginaExibida(QWidget* sheet)
{
    // This title is later passed to BuildReport as the report's heading.
    if (sheet == tsBegin)
        setWindowTitle(QStringLiteral("Inconsistências do Cadastro de Clientes e Fornecedores"));
    else if (sheet == tbsExecute && FormAtivado())
        KxProtege([this] { tbsExecuteShow(); });
}

void TfrmConfImpCliNNF::tbsExecuteShow()
{
    // The flags are gathered in Verificacoes order, which is the TVerificacao order that Executa
    // receives.
    QVector<bool> marcadas;
    for (QCheckBox* c : Verificacoes)
        marcadas << c->isChecked();
    // The form is disabled while the checks run. The catch re-enables it before rethrowing, so a
    // failing check does not leave the window unusable.
    setEnabled(false);
    try {
        m_handle->Executa(marcadas);
    } catch (...) {
        setEnabled(true);
        throw;
    }
    setEnabled(true);
    THtmlHandle html;
    html.Border = 1;
    html.FontSize = 9;
    // One header line per ticked check, in the same order as the flags, lists which checks the
    // report covers.
    for (QCheckBox* c : Verificacoes)
        if (c->isChecked())
            html.AddHeaderLine(c->text(), QStringLiteral("align=left"));
    html.BuildReport(m_handle->GetDataSet(), windowTitle());
    // The file is written first and the viewer then loads it from disk, so the printable page and
    // the saved file are the same.
    const QString arquivo = ArquivoRelatorio();
    html.SaveToFile(arquivo);
    WebBrowser->CarregaArquivo(arquivo);
}

void TfrmConfImpCliNNF::btnImprimirClick()
{
    TFrmVisualizaHtml::PrintBrowser(WebBrowser->Browser());
}
