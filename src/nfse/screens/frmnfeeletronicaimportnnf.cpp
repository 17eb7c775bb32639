#include "frmnfeeletronicaimportnnf.h"

#include "nfsetelas.h"

#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "nfeeletronicabufferhandle.h"
#include "nfeeletronicaimporthandle.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace nfsetelas;

TfrmNFEEletronicaImportNNF::TfrmNFEEletronicaImportNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_buffer(std::make_unique<TNFEEletronicaBufferHandle>())
{
    setObjectName(QStringLiteral("frmNFEEletronicaImportNNF"));
    setWindowTitle(QStringLiteral("Retorno Nota Fiscal Eletronica"));
    resize(780, 520);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    auto* linha = new QHBoxLayout;
    NomeArquivo = new QLineEdit(tsBegin);
    NomeArquivo->setObjectName(QStringLiteral("NomeArquivo"));
    SpeedButton1 = new QToolButton(tsBegin);
    SpeedButton1->setText(QStringLiteral("..."));
    linha->addWidget(new QLabel(QStringLiteral("Arquivo"), tsBegin));
    linha->addWidget(NomeArquivo, 1);
    linha->addWidget(SpeedButton1);
    inicio->addLayout(linha);
    inicio->addStretch(1);

    TabSheet1 = new QWidget(Pages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Pages->addTab(TabSheet1, QStringLiteral("Notas Selecionadas"));
    auto* notas = new QVBoxLayout(TabSheet1);
    dbgNotas = new TKxDbGrid(TabSheet1);
    dbgNotas->setObjectName(QStringLiteral("dbgNotas"));
    dbgNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    notas->addWidget(dbgNotas);
    dsErroTemp = new TKxDataSource(this);

    TabSheet2 = new QWidget(Pages);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Pages->addTab(TabSheet2, QStringLiteral("Importação"));
    auto* final_ = new QVBoxLayout(TabSheet2);
    lblFinal1 = new QLabel(TabSheet2);
    lblTot1 = new QLabel(TabSheet2);
    final_->addWidget(lblFinal1);
    final_->addWidget(lblTot1);
    final_->addStretch(1);
    SetPaginas({tsBegin, TabSheet1, TabSheet2});

    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString nome = QFileDialog::getOpenFileName(this, QString(), NomeArquivo->text());
        if (!nome.isEmpty())
            NomeArquivo->setText(nome);
    });
}

TfrmNFEEletronicaImportNNF::~TfrmNFEEletronicaImportNNF()
{
    dsErroTemp->SetDataSet(nullptr);
}

bool TfrmNFEEletronicaImportNNF::PodeAvancar(QWidget* nextPage)
{
    if (Pages->currentWidget() != tsBegin)
        return true;
    const QFileInfo arquivo(NomeArquivo->text().trimmed());
    if (NomeArquivo->text().trimmed().isEmpty() || !arquivo.isFile()) {
        Mensagem(QStringLiteral("Arquivo não localizado ou não informado."), 0);
        if (NomeArquivo->isEnabled())
            NomeArquivo->setFocus();
        return false;
    }
    return true;
}

void TfrmNFEEletronicaImportNNF::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TabSheet1)
        Protegido([this] { TabSheet1Show(); });
    else if (sheet == TabSheet2)
        Protegido([this] { TabSheet2Show(); });
}

void TfrmNFEEletronicaImportNNF::TabSheet1Show()
{
    TKxDataSet* detalhe = m_buffer->Detalhe();
    dsErroTemp->SetDataSet(nullptr);
    {
        TKxTransacao transacao(GetDefaultConnection());
        TNFEEletronicaImportHandle h;
        h.Arquivo = NomeArquivo->text().trimmed();
        h.Detalhe = detalhe;
        h.LeArquivo();
        transacao.Commit();
    }
    if (!detalhe->Active())
        detalhe->Open();
    detalhe->FieldByName(QStringLiteral("VLRSERV"))->DisplayFormat = ValueMask();
    dsErroTemp->SetDataSet(detalhe);
    dbgNotas->SetDataSource(dsErroTemp);
    dbgNotas->RebuildColumns();
}

void TfrmNFEEletronicaImportNNF::TabSheet2Show()
{
    TKxDataSet* detalhe = m_buffer->Detalhe();
    TKxTransacao transacao(GetDefaultConnection());
    TNFEEletronicaImportHandle h;
    h.Arquivo = NomeArquivo->text().trimmed();
    h.Detalhe = detalhe;
    h.ImportaRetorno();
    transacao.Commit();
    lblFinal1->setText(QStringLiteral("Foram importadas %1 notas.").arg(h.Importadas));
    dsErroTemp->SetDataSet(nullptr);
    detalhe->Close();
}
