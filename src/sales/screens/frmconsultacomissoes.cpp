#include "frmconsultacomissoes.h"

#include "comissoeshandle.h"

#include "config.h"
#include "frmvisualizahtml.h"
#include "htmlhandle.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsysutils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace frmconsultacomissoes {

const QString kNomePagina = QStringLiteral("Comissao.html");

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(QDate::currentDate(), pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setCalendarPopup(true);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return data;
}

QWidget* Pagina(QTabWidget* pages, const char* nome, const QString& titulo)
{
    auto* pagina = new QWidget(pages);
    pagina->setObjectName(QString::fromLatin1(nome));
    pages->addTab(pagina, titulo);
    return pagina;
}

TKxDbGrid* Grade(QWidget* pai, const char* nome, TKxDataSource* fonte)
{
    auto* grade = new TKxDbGrid(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->SetDataSource(fonte);
    (new QVBoxLayout(pai))->addWidget(grade);
    return grade;
}

void Rotulo(TKxDataSet* dados, const QString& campo, const QString& rotulo, const QString& formato = QString())
{
    if (TKxField* field = dados->FindField(campo)) {
        field->DisplayLabel = rotulo;
        if (!formato.isEmpty())
            field->DisplayFormat = formato;
    }
}

const QString kValor = QStringLiteral("#,##0.00");

bool Plataforma()
{
    return GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
}

}  // namespace frmconsultacomissoes


TfrmConsultaComissoes::TfrmConsultaComissoes(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_filtros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("frmConsultaComissoes"));
    setWindowTitle(QString::fromUtf8("Consulta das comissões geradas"));
    resize(760, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Consulta das comissões geradas"));

    TKxFieldDef campo;
    campo.Name = QStringLiteral("FK_VENDEDOR");
    campo.DataType = ftInteger;
    m_filtros->FieldDefs().append(campo);
    m_dsFiltros = new TKxDataSource(this);
    m_dsSintetica = new TKxDataSource(this);
    m_dsDetalhada = new TKxDataSource(this);

    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    auto* grpVendedor = new QGroupBox(QStringLiteral("Vendedor"), tsBegin);
    grpVendedor->setObjectName(QStringLiteral("grpVendedor"));
    auto* vendedor = new QVBoxLayout(grpVendedor);
    chkFiltrar = new QCheckBox(QStringLiteral("Filtrar por vendedor"), grpVendedor);
    chkFiltrar->setObjectName(QStringLiteral("chkFiltrar"));
    vendedor->addWidget(chkFiltrar);
    // Room for the caption the look-up shows above itself.
    vendedor->addSpacing(16);
    lcVendedor = new TKxLocateCode(grpVendedor);
    lcVendedor->setObjectName(QStringLiteral("lcVendedor"));
    lcVendedor->SetCaption(QStringLiteral("Vendedor"));
    lcVendedor->LocateTable = QStringLiteral("ViewFatVendedores");
    lcVendedor->SetLocateKeyField(QStringLiteral("Pk_CliFor"));
    lcVendedor->SetLocateSearchFields(QStringLiteral("Nome;PagtoComissao;PercComissao"));
    lcVendedor->setEnabled(false);
    vendedor->addWidget(lcVendedor);
    inicio->addWidget(grpVendedor);

    auto* grpEmissao = new QGroupBox(QString::fromUtf8("Emissão da nota"), tsBegin);
    grpEmissao->setObjectName(QStringLiteral("grpEmissao"));
    auto* datas = new QGridLayout(grpEmissao);
    dtInicial = frmconsultacomissoes::Data(grpEmissao, "dtInicial");
    dtFinal = frmconsultacomissoes::Data(grpEmissao, "dtFinal");
    datas->addWidget(new QLabel(QStringLiteral("Data Inicial"), grpEmissao), 0, 0);
    datas->addWidget(new QLabel(QStringLiteral("Data Final"), grpEmissao), 0, 1);
    datas->addWidget(dtInicial, 1, 0);
    datas->addWidget(dtFinal, 1, 1);
    datas->setColumnStretch(2, 1);
    inicio->addWidget(grpEmissao);
    inicio->addStretch(1);

    tsSintetica = frmconsultacomissoes::Pagina(Pages, "tsSintetica", QString::fromUtf8("Comissão Sintética"));
    grdSintetica = frmconsultacomissoes::Grade(tsSintetica, "grdSintetica", m_dsSintetica);
    tsDetalhada = frmconsultacomissoes::Pagina(Pages, "tsDetalhada", QString::fromUtf8("Comissão Detalhada"));
    grdDetalhada = frmconsultacomissoes::Grade(tsDetalhada, "grdDetalhada", m_dsDetalhada);
    tsImpressao = frmconsultacomissoes::Pagina(Pages, "tsImpressao", QString::fromUtf8("Impressão"));
    auto* impressao = new QVBoxLayout(tsImpressao);
    Browser = new QTextBrowser(tsImpressao);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenLinks(false);
    impressao->addWidget(Browser);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), tsImpressao);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    impressao->addWidget(btnImprimir, 0, Qt::AlignRight);

    connect(chkFiltrar, &QCheckBox::toggled, this, [this] {
        if (m_ativado)
            KxProtege([this] { chkFiltrarClick(); });
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        if (m_ativado)
            KxProtege([this] { btnImprimirClick(); });
    });
}

TfrmConsultaComissoes::~TfrmConsultaComissoes()
{
    m_dsSintetica->SetDataSet(nullptr);
    m_dsDetalhada->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
    if (m_paginaPropria)
        QFile::remove(m_arquivoHtml);
}

void TfrmConsultaComissoes::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_handle = std::make_unique<TComissoesHandle>();
    if (m_handle->PorNotaFiscal())
        SetPaginas({tsBegin, tsSintetica, tsImpressao});
    else
        SetPaginas({tsBegin, tsSintetica, tsDetalhada, tsImpressao});
    if (frmconsultacomissoes::Plataforma())
        btnImprimir->setText(QStringLiteral("Carregar no Browser"));
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_dsFiltros->SetDataSet(m_filtros.get());
    lcVendedor->SetDataSource(m_dsFiltros);
    lcVendedor->SetDataField(QStringLiteral("FK_VENDEDOR"));
    const QDate hoje = GetDefaultConnection()->DATE();
    dtInicial->setDate(hoje);
    dtFinal->setDate(hoje);
}

void TfrmConsultaComissoes::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

qint64 TfrmConsultaComissoes::Vendedor() const
{
    if (!m_filtros->Active())
        return 0;
    TKxField* campo = m_filtros->FieldByName(QStringLiteral("FK_VENDEDOR"));
    return campo->IsNull() ? 0 : campo->AsLargeInt();
}

QString TfrmConsultaComissoes::ArquivoPagina(const QString& pastaPrograma, const QString& pastaDados)
{
    const QString programa = pastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : pastaPrograma;
    const QFileInfo info(programa);
    // A name of this form's own: the program's folder is shared by every
    // session that runs it (users of one terminal server, parallel runs).
    if (!programa.isEmpty() && info.isDir() && info.isWritable())
        return KxArquivoUnico(programa, frmconsultacomissoes::kNomePagina);
    const QString dados =
        pastaDados.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : pastaDados;
    if (!QDir().mkpath(dados))
        throw EKxError(QString::fromUtf8("Não foi possível criar a pasta ") + dados);
    return KxArquivoUnico(dados, frmconsultacomissoes::kNomePagina);
}

void TfrmConsultaComissoes::chkFiltrarClick()
{
    const bool filtra = chkFiltrar->isChecked();
    if (!filtra && m_filtros->Active()) {
        if (m_filtros->State() != dsEdit && m_filtros->State() != dsInsert)
            m_filtros->Edit();
        m_filtros->FieldByName(QStringLiteral("FK_VENDEDOR"))->Clear();
        m_filtros->Post();
    }
    lcVendedor->setEnabled(filtra);
}

bool TfrmConsultaComissoes::ValidaFiltro()
{
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    if (chkFiltrar->isChecked() && Vendedor() <= 0) {
        Mensagem(QString::fromUtf8("Vendedor não informado. Informe-o ou desmarque a opção \"Filtrar por "
                                   "vendedor\" !"));
        return false;
    }
    return true;
}

bool TfrmConsultaComissoes::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsSintetica)
        return ValidaFiltro();
    return true;
}

void TfrmConsultaComissoes::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado)
        return;
    KxProtege([this, sheet] {
        if (sheet == tsSintetica)
            tsSinteticaShow();
        else if (sheet == tsDetalhada)
            tsDetalhadaShow();
        else if (sheet == tsImpressao)
            tsImpressaoShow();
    });
}

void TfrmConsultaComissoes::tsSinteticaShow()
{
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    const qint64 vendedor = chkFiltrar->isChecked() ? Vendedor() : 0;
    m_dsSintetica->SetDataSet(nullptr);
    m_sintetica = m_handle->ConsultaPorNota(vendedor > 0, vendedor, dtInicial->date(), dtFinal->date());
    frmconsultacomissoes::Rotulo(m_sintetica.get(), QString::fromUtf8("Código"), QStringLiteral("Vendedor"));
    frmconsultacomissoes::Rotulo(m_sintetica.get(), QStringLiteral("Nome"), QStringLiteral("Nome"));
    frmconsultacomissoes::Rotulo(m_sintetica.get(), QStringLiteral("Nota"), QStringLiteral("Nota"));
    frmconsultacomissoes::Rotulo(m_sintetica.get(), QStringLiteral("COMISSAO"), QString::fromUtf8("Comissão"),
                                 frmconsultacomissoes::kValor);
    frmconsultacomissoes::Rotulo(m_sintetica.get(), QStringLiteral("ID_NOTA"), QStringLiteral("ID_Nota"));
    m_dsSintetica->SetDataSet(m_sintetica.get());
    grdSintetica->Rebind();
}

void TfrmConsultaComissoes::tsDetalhadaShow()
{
    m_dsDetalhada->SetDataSet(nullptr);
    m_detalhada.reset();
    if (!m_sintetica || !m_sintetica->Active() || m_sintetica->IsEmpty()) {
        grdDetalhada->Rebind();
        return;
    }
    m_detalhada = m_handle->ConsultaItensNota(m_sintetica->FieldByName(QStringLiteral("ID_NOTA"))->AsLargeInt(),
                                              m_sintetica->FieldByName(QString::fromUtf8("Código"))->AsLargeInt());
    frmconsultacomissoes::Rotulo(m_detalhada.get(), QStringLiteral("REFERENCIA"), QStringLiteral("Referencia"));
    frmconsultacomissoes::Rotulo(m_detalhada.get(), QStringLiteral("VALORCOMISSAO"),
                                 QString::fromUtf8("Valor Comissão"), frmconsultacomissoes::kValor);
    frmconsultacomissoes::Rotulo(m_detalhada.get(), QStringLiteral("NOME"), QStringLiteral("Nome"));
    m_dsDetalhada->SetDataSet(m_detalhada.get());
    grdDetalhada->Rebind();
}

void TfrmConsultaComissoes::tsImpressaoShow()
{
    if (!m_sintetica || !m_sintetica->Active())
        tsSinteticaShow();
    const TKxBookmark marca = m_sintetica->GetBookmark();
    m_sintetica->DisableControls();
    struct TReabilita {
        TKxDataSet* dados;
        TKxBookmark marca;
        ~TReabilita()
        {
            if (marca != 0 && dados->BookmarkValid(marca))
                dados->GotoBookmark(marca);
            dados->EnableControls();
        }
    } reabilita{m_sintetica.get(), marca};
    m_sintetica->FieldByName(QStringLiteral("ID_NOTA"))->Visible = false;
    THtmlHandle html;
    // The seller's total under his lines.
    html.AddGroup({QString::fromUtf8("Código")}, QStringLiteral("Vendedor"), {}, {QStringLiteral("COMISSAO")});
    html.BuildReport(m_sintetica.get(), QString::fromUtf8("Comissão sintética"));
    if (m_arquivoHtml.isEmpty()) {
        m_arquivoHtml = ArquivoPagina();
        m_paginaPropria = true;
    }
    html.SaveToFile(m_arquivoHtml);
    Browser->clear();
    Browser->setSource(QUrl::fromLocalFile(m_arquivoHtml));
    Browser->reload();
}

void TfrmConsultaComissoes::btnImprimirClick()
{
    TFrmVisualizaHtml::PrintBrowser(Browser);
}
