#include "frmrelatorioresumofaturamento.h"

#include "relatorioresumofaturamentodao.h"
#include "relatorioresumofaturamentohtmlhandle.h"
#include "relatorioresumofaturamentoprinthandle.h"

#include "config.h"
#include "frmvisualizahtml.h"
#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsysutils.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace frmrelatorioresumofaturamento {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

}  // namespace frmrelatorioresumofaturamento

TfrmRelatorioResumoFaturamento::TfrmRelatorioResumoFaturamento(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("frmRelatorioResumoFaturamento"));
    setWindowTitle(QString::fromUtf8("Relatório resumo do faturamento"));
    resize(940, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));

    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    auto* datas = new QGridLayout();
    chkVencimento = new QCheckBox(QStringLiteral("Filtrar por data de vencimento"), tsBegin);
    chkVencimento->setObjectName(QStringLiteral("chkVencimento"));
    chkVencimento->setChecked(true);
    gbVencimento = new QGroupBox(QStringLiteral("Filtro por vencimento"), tsBegin);
    gbVencimento->setObjectName(QStringLiteral("gbVencimento"));
    auto* vencimento = new QHBoxLayout(gbVencimento);
    dtVencimentoInicial = new TDataMascarada(QStringLiteral("Vencimento Inicial"), QStringLiteral("VencimentoInicial"), gbVencimento);
    dtVencimentoFinal = new TDataMascarada(QStringLiteral("Vencimento Final"), QStringLiteral("VencimentoFinal"), gbVencimento);
    vencimento->addWidget(dtVencimentoInicial);
    vencimento->addWidget(dtVencimentoFinal);
    chkEmissao = new QCheckBox(QString::fromUtf8("Filtrar por data de emissão"), tsBegin);
    chkEmissao->setObjectName(QStringLiteral("chkEmissao"));
    gbEmissao = new QGroupBox(QString::fromUtf8("Filtro por emissão"), tsBegin);
    gbEmissao->setObjectName(QStringLiteral("gbEmissao"));
    gbEmissao->setEnabled(false);
    auto* emissao = new QHBoxLayout(gbEmissao);
    dtEmissaoInicial = new TDataMascarada(QString::fromUtf8("Emissão Inicial"), QStringLiteral("EmissaoInicial"), gbEmissao);
    dtEmissaoFinal = new TDataMascarada(QString::fromUtf8("Emissão Final"), QStringLiteral("EmissaoFinal"), gbEmissao);
    emissao->addWidget(dtEmissaoInicial);
    emissao->addWidget(dtEmissaoFinal);
    datas->addWidget(chkVencimento, 0, 0);
    datas->addWidget(gbVencimento, 1, 0);
    datas->addWidget(chkEmissao, 0, 1);
    datas->addWidget(gbEmissao, 1, 1);
    inicio->addLayout(datas);

    auto* filtro = new QGroupBox(QStringLiteral(" Filtro "), tsBegin);
    auto* filtros = new QVBoxLayout(filtro);
    rbContratos = new QRadioButton(QString::fromUtf8("Valores cobrados a partir dos contratos de manutenção"), filtro);
    rbPedidosNotas = new QRadioButton(QStringLiteral("Valores cobrados a partir dos pedidos/notas de venda"), filtro);
    rbTodos = new QRadioButton(QStringLiteral("Todos o valores cobrados"), filtro);
    rbContratos->setChecked(true);
    filtros->addWidget(rbContratos);
    filtros->addWidget(rbPedidosNotas);
    filtros->addWidget(rbTodos);
    inicio->addWidget(filtro);

    auto* opcoes = new QGroupBox(QString::fromUtf8("Opções"), tsBegin);
    auto* layoutOpcoes = new QVBoxLayout(opcoes);
    chkSeparaGrupo = new QCheckBox(QStringLiteral("Separa por grupo de produto"), opcoes);
    chkSeparaGrupo->setObjectName(QStringLiteral("chkSeparaGrupo"));
    chkSeparaGrupo->setChecked(true);
    rbResumo = new QRadioButton(QStringLiteral("Resumo Faturamento"), opcoes);
    rbResumo->setObjectName(QStringLiteral("rbResumo"));
    rbResumo->setChecked(true);
    rbSintetico = new QRadioButton(QString::fromUtf8("Resumo Faturamento Sintético"), opcoes);
    rbSintetico->setObjectName(QStringLiteral("rbSintetico"));
    layoutOpcoes->addWidget(chkSeparaGrupo);
    layoutOpcoes->addWidget(rbResumo);
    layoutOpcoes->addWidget(rbSintetico);
    inicio->addWidget(opcoes);
    inicio->addStretch(1);

    tsRelatorio = new QWidget(Pages);
    tsRelatorio->setObjectName(QStringLiteral("tsRelatorio"));
    Pages->addTab(tsRelatorio, QString::fromUtf8("Relatório"));
    auto* relatorio = new QVBoxLayout(tsRelatorio);
    Browser = new QTextBrowser(tsRelatorio);
    Browser->setObjectName(QStringLiteral("Browser"));
    relatorio->addWidget(Browser);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), tsRelatorio);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    relatorio->addWidget(btnImprimir, 0, Qt::AlignRight);
    SetPaginas({tsBegin, tsRelatorio});

    connect(chkVencimento, &QCheckBox::clicked, this, [this] { chkVencimentoClick(); });
    connect(chkEmissao, &QCheckBox::clicked, this, [this] { chkEmissaoClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { btnImprimirClick(); }); });
}

TfrmRelatorioResumoFaturamento::~TfrmRelatorioResumoFaturamento() = default;

void TfrmRelatorioResumoFaturamento::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDate hoje = GetDefaultConnection()->DATE();
    for (TDataMascarada* data : {dtVencimentoInicial, dtVencimentoFinal, dtEmissaoInicial, dtEmissaoFinal})
        data->SetData(hoje);
    if (GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1"))
        btnImprimir->setText(QStringLiteral("Carregar no Browser"));
}

void TfrmRelatorioResumoFaturamento::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

void TfrmRelatorioResumoFaturamento::chkVencimentoClick()
{
    chkEmissao->setChecked(!chkVencimento->isChecked());
    gbVencimento->setEnabled(chkVencimento->isChecked());
    gbEmissao->setEnabled(chkEmissao->isChecked());
}

void TfrmRelatorioResumoFaturamento::chkEmissaoClick()
{
    chkVencimento->setChecked(!chkEmissao->isChecked());
    gbVencimento->setEnabled(chkVencimento->isChecked());
    gbEmissao->setEnabled(chkEmissao->isChecked());
}

int TfrmRelatorioResumoFaturamento::Filtro() const
{
    if (rbPedidosNotas->isChecked())
        return TRelatorioResumoFaturamentoDAO::fiPedidosNotas;
    if (rbTodos->isChecked())
        return TRelatorioResumoFaturamentoDAO::fiTodos;
    return TRelatorioResumoFaturamentoDAO::fiContratos;
}

bool TfrmRelatorioResumoFaturamento::PorVencimento() const
{
    return chkVencimento->isChecked();
}

QDate TfrmRelatorioResumoFaturamento::DataInicial() const
{
    return PorVencimento() ? dtVencimentoInicial->Data() : dtEmissaoInicial->Data();
}

QDate TfrmRelatorioResumoFaturamento::DataFinal() const
{
    return PorVencimento() ? dtVencimentoFinal->Data() : dtEmissaoFinal->Data();
}

bool TfrmRelatorioResumoFaturamento::Sintetico() const
{
    return rbSintetico->isChecked();
}

void TfrmRelatorioResumoFaturamento::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado || sheet != tsRelatorio)
        return;
    KxProtege([this] { tsRelatorioShow(); });
}

void TfrmRelatorioResumoFaturamento::tsRelatorioShow()
{
    Browser->setVisible(Sintetico());
    if (!Sintetico())
        return;
    TRelatorioResumoFaturamentoHTMLHandle html;
    html.Filtro = Filtro();
    html.PorVencimento = PorVencimento();
    html.DataInicial = DataInicial();
    html.DataFinal = DataFinal();
    html.MontaRelatorio();
    QString pasta = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    if (pasta.isEmpty())
        pasta = KxPastaSessao();
    m_arquivo = QDir(pasta).filePath(QStringLiteral("ResFat.html"));
    html.SaveToFile(m_arquivo);
    Browser->setSource(QUrl::fromLocalFile(m_arquivo));
    Browser->reload();
}

void TfrmRelatorioResumoFaturamento::btnImprimirClick()
{
    if (Sintetico()) {
        if (!m_arquivo.isEmpty())
            TFrmVisualizaHtml::PrintBrowser(Browser);
        return;
    }
    TRelatorioResumoFaturamentoPrintHandle impressao;
    impressao.DataInicial = DataInicial();
    impressao.DataFinal = DataFinal();
    impressao.SeparaPorGrupo = chkSeparaGrupo->isChecked();
    impressao.Filtro = Filtro();
    impressao.PorVencimento = PorVencimento();
    impressao.Execute();
}
