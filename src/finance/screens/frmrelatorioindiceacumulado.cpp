#include "frmrelatorioindiceacumulado.h"

#include "indicehandle.h"

#include "config.h"
#include "htmlhandle.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxconnection.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace frmrelatorioindiceacumulado {

bool PlataformaWeb()
{
    return GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
}

} // namespace frmrelatorioindiceacumulado

TfrmRelatorioIndiceAcumulado::TfrmRelatorioIndiceAcumulado(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TIndiceHandle>()), m_filtro(std::make_unique<TKxDataSet>())
{
    using namespace frmrelatorioindiceacumulado;
    setObjectName(QStringLiteral("frmRelatorioIndiceAcumulado"));
    setWindowTitle(QStringLiteral("Relatório de índices acumulados no período"));

    TKxFieldDef def;
    def.Name = QStringLiteral("fk_Indice");
    def.DataType = ftString;
    def.Size = 5;
    m_filtro->FieldDefs() = {def};
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(m_filtro.get());
    m_dsValores = new TKxDataSource(this);

    Label2->setText(QStringLiteral("Informe o período e o índice e pressione &Avançar."));
    auto* inicio = new QFormLayout;
    const QDate hoje = TKxConnection::GetDefault()->DATE();
    for (auto [edit, nome, rotulo] : {std::tuple{&edDataInicial, "edDataInicial", "Data inicial"},
                                      std::tuple{&edDataFinal, "edDataFinal", "Data final"}}) {
        *edit = new QDateEdit(hoje, tsBegin);
        (*edit)->setObjectName(QString::fromLatin1(nome));
        (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*edit)->setCalendarPopup(true);
        inicio->addRow(QString::fromLatin1(rotulo), *edit);
    }
    FK_Indice = new TKxLocateCode(tsBegin);
    FK_Indice->setObjectName(QStringLiteral("FK_Indice"));
    FK_Indice->SetCaption(QStringLiteral("Índice"));
    FK_Indice->LocateTable = QStringLiteral("AllIndice");
    FK_Indice->SetLocateKeyField(QStringLiteral("Pk_Indice"));
    FK_Indice->LocateListFields = QStringLiteral("Pk_Indice, Descricao, VlrMensal");
    FK_Indice->SetLocateSearchFields(QStringLiteral("Descricao"));
    FK_Indice->SetDataSource(m_dsFiltro);
    FK_Indice->SetDataField(QStringLiteral("fk_Indice"));
    // Room above the lookup for its caption, which sits over the control.
    inicio->addItem(new QSpacerItem(0, FK_Indice->SubLabel()->sizeHint().height() + FK_Indice->CaptionSpace(),
                                    QSizePolicy::Minimum, QSizePolicy::Fixed));
    inicio->addRow(FK_Indice);
    if (auto* caixa = qobject_cast<QBoxLayout*>(tsBegin->layout()))
        caixa->addLayout(inicio);
    else
        (new QVBoxLayout(tsBegin))->addLayout(inicio);

    tsValores = new QWidget;
    tsValores->setObjectName(QStringLiteral("tsValores"));
    auto* valores = new QVBoxLayout(tsValores);
    dbgValores = new TKxDbGrid(tsValores);
    dbgValores->setObjectName(QStringLiteral("dbgValores"));
    dbgValores->SetDataSource(m_dsValores);
    valores->addWidget(dbgValores);
    Pages->addTab(tsValores, QStringLiteral("Valores"));

    tsImpressao = new QWidget;
    tsImpressao->setObjectName(QStringLiteral("tsImpressao"));
    auto* impressao = new QVBoxLayout(tsImpressao);
    Browser = new QTextBrowser(tsImpressao);
    Browser->setObjectName(QStringLiteral("Browser"));
    impressao->addWidget(Browser);
    btnImprimir = new QPushButton(PlataformaWeb() ? QStringLiteral("Carregar no Browser") : QStringLiteral("&Imprimir"),
                                  tsImpressao);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    impressao->addWidget(btnImprimir);
    Pages->addTab(tsImpressao, QStringLiteral("Impressão"));
    SetPaginas({tsBegin, tsValores, tsImpressao});
}

TfrmRelatorioIndiceAcumulado::~TfrmRelatorioIndiceAcumulado() = default;

QString TfrmRelatorioIndiceAcumulado::ArquivoHtml()
{
    QString pasta = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    if (pasta.isEmpty() || !QDir(pasta).exists()) {
        pasta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(pasta);
    }
    return QDir(pasta).filePath(QStringLiteral("Indice.html"));
}

void TfrmRelatorioIndiceAcumulado::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    FK_Indice->setFocus();
}

void TfrmRelatorioIndiceAcumulado::PaginaExibida(QWidget* sheet)
{
    const bool avancando = PaginaAnterior() && Paginas().indexOf(PaginaAnterior()) < Paginas().indexOf(sheet);
    if (!avancando)
        return;
    const QString indice = m_filtro->FieldByName(QStringLiteral("fk_Indice"))->AsString().trimmed();
    if (sheet == tsValores) {
        // Coming back to this page computes again: each month is listed once.
        m_handle->Limpa();
        m_handle->CarregaValores(indice, edDataInicial->date(), edDataFinal->date());
        m_handle->SetDataSource(m_dsValores);
    } else if (sheet == tsImpressao) {
        THtmlHandle html;
        html.BuildReport(m_handle->Tabela(), QStringLiteral("Valor do ") + indice + QStringLiteral(" acumulado"));
        html.SaveToFile(ArquivoHtml());
        Browser->setHtml(html.Html());
    }
}

void TfrmRelatorioIndiceAcumulado::btnImprimirClick()
{
    using namespace frmrelatorioindiceacumulado;
    const QString arquivo = ArquivoHtml();
    if (PlataformaWeb())
        QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
    else
        THtmlHandle::Exibe(arquivo, windowTitle());
}
