#include "frmretornonotaeletronicabarueri.h"

#include "nfsetelas.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "notaeletronicabaruerihandle.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace nfsetelas;

TFrmRetornoNotaEletronicaBarueri::TFrmRetornoNotaEletronicaBarueri(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TNotaEletronicaBarueriHandle>())
{
    setObjectName(QStringLiteral("FrmRetornoNotaEletronicaBarueri"));
    setWindowTitle(QStringLiteral("Retorno da Nota Eletronica - Barueri"));
    resize(720, 480);

    auto* arquivo = new QWidget(Pages);
    arquivo->setObjectName(QStringLiteral("TbArquivo"));
    Pages->addTab(arquivo, QStringLiteral("Selecione o arquivo de Retorno"));
    auto* form = new QFormLayout(arquivo);
    auto* linha = new QHBoxLayout;
    EdtFileName = new QLineEdit(arquivo);
    EdtFileName->setObjectName(QStringLiteral("EdtFileName"));
    auto* procura = new QToolButton(arquivo);
    procura->setText(QStringLiteral("..."));
    linha->addWidget(EdtFileName, 1);
    linha->addWidget(procura);
    form->addRow(QStringLiteral("Arquivo de Retorno"), linha);

    TabSheet1 = new QWidget(Pages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Pages->addTab(TabSheet1, QStringLiteral("Processando"));
    auto* lista = new QVBoxLayout(TabSheet1);
    KxDbGrid1 = new TKxDbGrid(TabSheet1);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NFE"), QStringLiteral("NF-e"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("EMISSAO"), QStringLiteral("Emissão"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Cliente"), QStringLiteral("Cliente"), 280)};
    lista->addWidget(KxDbGrid1, 1);
    m_dsRetorno = new TKxDataSource(this);

    TabSheet2 = new QWidget(Pages);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Pages->addTab(TabSheet2, QStringLiteral("Finalizada o Processo"));
    auto* final_ = new QVBoxLayout(TabSheet2);
    LblFinal = new QLabel(TabSheet2);
    final_->addWidget(LblFinal);
    final_->addStretch(1);

    SetPaginas({tsBegin, arquivo, TabSheet1, TabSheet2});

    connect(procura, &QToolButton::clicked, this, [this] {
        const QString nome =
            QFileDialog::getOpenFileName(this, QString(), EdtFileName->text(), QStringLiteral("TXT (*.txt)"));
        if (!nome.isEmpty())
            EdtFileName->setText(nome);
    });
}

TFrmRetornoNotaEletronicaBarueri::~TFrmRetornoNotaEletronicaBarueri()
{
    m_dsRetorno->SetDataSet(nullptr);
}

void TFrmRetornoNotaEletronicaBarueri::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TabSheet1) {
        Protegido([this] {
            m_dsRetorno->SetDataSet(nullptr);
            m_dsRetorno->SetDataSet(m_handle->LeArquivoRetorno(EdtFileName->text().trimmed()));
            KxDbGrid1->SetDataSource(m_dsRetorno);
            KxDbGrid1->RebuildColumns();
        });
    } else if (sheet == TabSheet2) {
        Protegido([this] {
            const int gravadas = m_handle->GravaRetorno(m_handle->Retorno());
            LblFinal->setText(QStringLiteral("Foram gravados os retornos de %1 notas.").arg(gravadas));
        });
    }
}
