#include "frmnfsecubataonnf.h"

#include "nfsetelas.h"

#include "empresa.h"
#include "environmentpesist.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "nfsecubataohandle.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace nfsetelas;

TFrmNFSeCubataoNNF::TFrmNFSeCubataoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TNFSeCubataoHandle>())
{
    setObjectName(QStringLiteral("FrmNFSeCubataoNNF"));
    setWindowTitle(QStringLiteral("Gerar NFS-e Cubatão"));
    resize(780, 520);

    CriaSerie(this, m_serie, m_dsSerie);

    auto* parametros = new QWidget(Pages);
    parametros->setObjectName(QStringLiteral("TbsParametros"));
    Pages->addTab(parametros, QStringLiteral("Parâmetros"));
    auto* form = new QFormLayout(parametros);
    const QDate hoje = QDate::currentDate();
    CriaData(parametros, form, QStringLiteral("Periodo de"), DtIni, m_pickerIni, hoje);
    CriaData(parametros, form, QStringLiteral("a"), DtFin, m_pickerFin, hoje);
    auto* linha = new QHBoxLayout;
    EdtFileName = new QLineEdit(parametros);
    EdtFileName->setObjectName(QStringLiteral("EdtFileName"));
    auto* procura = new QToolButton(parametros);
    procura->setText(QStringLiteral("..."));
    linha->addWidget(EdtFileName, 1);
    linha->addWidget(procura);
    form->addRow(QStringLiteral("Diretório destino"), linha);
    fk_serie = CriaLocalizaSerie(parametros, QStringLiteral("fk_serie"), m_dsSerie);
    form->addRow(QStringLiteral("Série das RPS's "), fk_serie);

    TbsNotas = new QWidget(Pages);
    TbsNotas->setObjectName(QStringLiteral("TbsNotas"));
    Pages->addTab(TbsNotas, QStringLiteral("Notas Fiscais"));
    auto* notas = new QVBoxLayout(TbsNotas);
    DbgNotas = new TKxDbGrid(TbsNotas);
    DbgNotas->setObjectName(QStringLiteral("DbgNotas"));
    DbgNotas->Columns() = {{QStringLiteral("Check"), QStringLiteral("Seleciona"), 60},
                           TKxDbGridColumn::SomenteLeitura(QStringLiteral("numero"), QStringLiteral("Número"), 80),
                           TKxDbGridColumn::SomenteLeitura(QStringLiteral("dataemissao"), QStringLiteral("Emissão"), 90),
                           TKxDbGridColumn::SomenteLeitura(QStringLiteral("nome"), QStringLiteral("Nome "), 300)};
    notas->addWidget(DbgNotas, 1);
    CkbTodas = new QCheckBox(QStringLiteral("Selecionar"), TbsNotas);
    CkbTodas->setObjectName(QStringLiteral("CkbTodas"));
    notas->addWidget(CkbTodas);
    m_dsNotas = new TKxDataSource(this);

    TbsGerar = new QWidget(Pages);
    TbsGerar->setObjectName(QStringLiteral("TbsGerar"));
    Pages->addTab(TbsGerar, QStringLiteral("Gerando Arquivo"));
    auto* gerar = new QVBoxLayout(TbsGerar);
    Memo = new QPlainTextEdit(TbsGerar);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    gerar->addWidget(Memo, 1);

    SetPaginas({tsBegin, parametros, TbsNotas, TbsGerar});

    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    if (pref)
        m_serie->FieldByName(QStringLiteral("FK_SERIENOTA"))
            ->SetAsString(pref->GetFieldAsString(TPrefComercial::Fk_SerieNotaSaida).left(5));
    m_ambiente = new TEnvironmentPesist(this);
    CarregaConfiguracao();
    m_handle->Memo = [this](const QString& l) { Memo->appendPlainText(l); };

    connect(procura, &QToolButton::clicked, this, [this] {
        const QString nome =
            QFileDialog::getSaveFileName(this, QString(), EdtFileName->text(), QStringLiteral("TXT (*.txt)"));
        if (!nome.isEmpty())
            EdtFileName->setText(nome);
    });
    connect(CkbTodas, &QCheckBox::clicked, this, [this](bool marcado) {
        DbgNotas->SelectAllRows(marcado);
        if (m_handle->Notas())
            m_handle->Notas()->First();
    });
}

TFrmNFSeCubataoNNF::~TFrmNFSeCubataoNNF()
{
    m_dsNotas->SetDataSet(nullptr);
}

void TFrmNFSeCubataoNNF::CarregaConfiguracao()
{
    m_ambiente->Load();
    const QVariant v = m_ambiente->ReadValue(QStringLiteral("filename"));
    if (v.isValid() && !v.toString().isEmpty())
        EdtFileName->setText(v.toString());
}

void TFrmNFSeCubataoNNF::SalvaConfiguracao()
{
    m_ambiente->SetValue(QStringLiteral("filename"), QStringLiteral("string"), EdtFileName->text());
    m_ambiente->Save();
}

void TFrmNFSeCubataoNNF::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TbsNotas)
        Protegido([this] { TbsNotasShow(); });
    else if (sheet == TbsGerar)
        Protegido([this] { TbsGerarShow(); });
}

void TFrmNFSeCubataoNNF::TbsNotasShow()
{
    m_handle->DataInicial = DataDe(DtIni);
    m_handle->DataFinal = DataDe(DtFin);
    m_handle->NomeArquivo = EdtFileName->text().trimmed();
    m_handle->Serie = m_serie->FieldByName(QStringLiteral("FK_SERIENOTA"))->AsString().trimmed();
    m_dsNotas->SetDataSet(nullptr);
    m_handle->ListaNotas();
    m_dsNotas->SetDataSet(m_handle->Notas());
    DbgNotas->SetDataSource(m_dsNotas);
    DbgNotas->RebuildColumns();
}

void TFrmNFSeCubataoNNF::TbsGerarShow()
{
    SalvaConfiguracao();
    Memo->clear();
    m_handle->NomeArquivo = EdtFileName->text().trimmed();
    m_handle->Selecionadas.clear();
    if (TKxDataSet* notas = m_handle->Notas()) {
        TSaveGridBookMarks marcadas(DbgNotas);
        marcadas.Salva(notas, QStringLiteral("PK_PEDIDONOTA"));
        for (const QString& pk : marcadas.Values)
            m_handle->Selecionadas.insert(pk.toInt());
    }
    m_handle->GerarArquivo();
}
