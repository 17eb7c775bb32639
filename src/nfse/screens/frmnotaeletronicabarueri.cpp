#include "frmnotaeletronicabarueri.h"

#include "nfsetelas.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "notaeletronicabaruerihandle.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace nfsetelas;

TFrmNotaEletronicaBarueri::TFrmNotaEletronicaBarueri(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TNotaEletronicaBarueriHandle>())
{
    setObjectName(QStringLiteral("FrmNotaEletronicaBarueri"));
    setWindowTitle(QStringLiteral("Gerar Nota Eletronica de Barueri"));
    resize(780, 520);

    CriaSerie(this, m_serie, m_dsSerie);

    auto* parametros = new QWidget(Pages);
    parametros->setObjectName(QStringLiteral("TbParametros"));
    Pages->addTab(parametros, QStringLiteral("Informe os Parametros"));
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

    TbNotas = new QWidget(Pages);
    TbNotas->setObjectName(QStringLiteral("TbNotas"));
    Pages->addTab(TbNotas, QStringLiteral("Notas Disponiveis"));
    auto* notas = new QVBoxLayout(TbNotas);
    DbgNotas = new TKxDbGrid(TbNotas);
    DbgNotas->setObjectName(QStringLiteral("DbgNotas"));
    DbgNotas->Columns() = {{QStringLiteral("Check"), QStringLiteral("Seleciona"), 60},
                           TKxDbGridColumn::SomenteLeitura(QStringLiteral("numero"), QStringLiteral("Número"), 80),
                           TKxDbGridColumn::SomenteLeitura(QStringLiteral("dataemissao"), QStringLiteral("Emissão"), 90),
                           TKxDbGridColumn::SomenteLeitura(QStringLiteral("nome"), QStringLiteral("Nome "), 280),
                           TKxDbGridColumn::SomenteLeitura(QStringLiteral("Situacao"), QStringLiteral("Situção "), 160)};
    notas->addWidget(DbgNotas, 1);
    auto* botoes = new QHBoxLayout;
    BtnTodas = new QPushButton(QStringLiteral("Todas"), TbNotas);
    BtnNenhuma = new QPushButton(QStringLiteral("Nenhuma"), TbNotas);
    botoes->addWidget(BtnTodas);
    botoes->addWidget(BtnNenhuma);
    botoes->addStretch(1);
    notas->addLayout(botoes);
    m_dsNotas = new TKxDataSource(this);

    TabSheet1 = new QWidget(Pages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Pages->addTab(TabSheet1, QStringLiteral("Gerando Arquivo"));
    auto* gerando = new QVBoxLayout(TabSheet1);
    KxDbGrid1 = new TKxDbGrid(TabSheet1);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Numero"), QStringLiteral("Número"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Cliente"), QStringLiteral("Cliente "), 280),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Erro"), QStringLiteral("Mensagem"), 300)};
    gerando->addWidget(KxDbGrid1, 1);
    m_dsResultado = new TKxDataSource(this);
    m_dsResultado->SetDataSet(m_handle->Resultado());
    KxDbGrid1->SetDataSource(m_dsResultado);
    KxDbGrid1->RebuildColumns();

    SetPaginas({tsBegin, parametros, TbNotas, TabSheet1});

    connect(procura, &QToolButton::clicked, this, [this] {
        const QString nome =
            QFileDialog::getSaveFileName(this, QString(), EdtFileName->text(), QStringLiteral("TXT (*.txt)"));
        if (!nome.isEmpty())
            EdtFileName->setText(nome);
    });
    connect(BtnTodas, &QPushButton::clicked, this, [this] { DbgNotas->SelectAllRows(true); });
    connect(BtnNenhuma, &QPushButton::clicked, this, [this] { DbgNotas->SelectAllRows(false); });
}

TFrmNotaEletronicaBarueri::~TFrmNotaEletronicaBarueri()
{
    m_dsNotas->SetDataSet(nullptr);
    m_dsResultado->SetDataSet(nullptr);
}

void TFrmNotaEletronicaBarueri::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TbNotas)
        Protegido([this] { TbNotasShow(); });
    else if (sheet == TabSheet1)
        Protegido([this] { TabSheet1Show(); });
}

void TFrmNotaEletronicaBarueri::TbNotasShow()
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

void TFrmNotaEletronicaBarueri::TabSheet1Show()
{
    TKxDataSet* notas = m_handle->Notas();
    if (!notas || DbgNotas->SelectedCount() == 0) {
        KxShowMessage(QStringLiteral("Nenhuma nota foi seleciona"));
        return;
    }
    TSaveGridBookMarks marcadas(DbgNotas);
    marcadas.Salva(notas, QStringLiteral("PK_PEDIDONOTA"));
    m_handle->NotasSelecionadas = marcadas.Values.join(QLatin1Char(','));
    m_handle->GerarArquivo();
    KxDbGrid1->RebuildColumns();
}
