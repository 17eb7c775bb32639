#include "fragrupoloteregistroimagens.h"

#include "frmbuscaimagensnnf.h"

#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

TfraGrupoLoteRegistroImagens::TfraGrupoLoteRegistroImagens(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraGrupoLoteRegistroImagens"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kxdbgItens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("CAMINHOIMAGEM"),
                                                             QStringLiteral("Caminho"), 320)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(64);
    auto* linha = new QHBoxLayout(pnlEdit);
    linha->setContentsMargins(4, 20, 4, 4);
    Imagem = new TKxDBEdit(pnlEdit);
    Imagem->setObjectName(QStringLiteral("Imagem"));
    Imagem->SetCaption(QStringLiteral("Imagem (Caminho e Arquivo)"));
    Imagem->SetDataSource(ds);
    Imagem->SetDataField(QStringLiteral("CAMINHOIMAGEM"));
    btBusca = new QToolButton(pnlEdit);
    btBusca->setObjectName(QStringLiteral("btBusca"));
    btBusca->setText(QStringLiteral("..."));
    btnAbrir = new QPushButton(QStringLiteral("Abrir PDF"), this);
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    btnAbrir->setEnabled(false);
    linha->addWidget(Imagem, 1);
    linha->addWidget(btBusca);
    linha->addWidget(btnAbrir);

    connect(btBusca, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            btBuscaClick();
        });
    });
    connect(btnAbrir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnAbrirClick();
        });
    });
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo || campo->FieldName().compare(QLatin1String("CAMINHOIMAGEM"), Qt::CaseInsensitive) == 0)
            ImagemChange();
    };
    AtualizaPainel();
}

TfraGrupoLoteRegistroImagens::~TfraGrupoLoteRegistroImagens()
{
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

bool TfraGrupoLoteRegistroImagens::PdfPermitido(const QString& caminho)
{
    const QString arquivo = caminho.trimmed();
    if (!TfrmBuscaImagensNNF::ArquivoPermitido(arquivo) || QFileInfo(arquivo).suffix().toLower() != QLatin1String("pdf"))
        return false;
    QFile pdf(arquivo);
    if (!pdf.open(QIODevice::ReadOnly))
        return false;
    return pdf.read(4) == QByteArrayLiteral("%PDF");
}

void TfraGrupoLoteRegistroImagens::btnAbrirClick()
{
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    const QString caminho = dados->FieldByName(QStringLiteral("CAMINHOIMAGEM"))->AsString().trimmed();
    if (!PdfPermitido(caminho))
        throw EKxError(QString::fromUtf8("-O arquivo não pode ser aberto: só arquivos PDF existentes são abertos.\r\n") +
                       caminho);
    if (TfrmBuscaImagensNNF::AbreArquivo)
        TfrmBuscaImagensNNF::AbreArquivo(caminho);
}

void TfraGrupoLoteRegistroImagens::btBuscaClick()
{
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || (dados->State() != dsInsert && dados->State() != dsEdit))
        return;
    QFileDialog dialogo(window(), QString(), QCoreApplication::applicationDirPath(),
                        QStringLiteral("Arquivos .PDF (*.PDF *.pdf)"));
    dialogo.setDefaultSuffix(QStringLiteral("pdf"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    dados->FieldByName(QStringLiteral("CAMINHOIMAGEM"))->SetAsString(dialogo.selectedFiles().constFirst());
}

void TfraGrupoLoteRegistroImagens::ImagemChange()
{
    btnAbrir->setEnabled(false);
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || !dados->Active() || dados->IsEmpty()) {
        m_ultimoCaminho.clear();
        return;
    }
    const QString caminho = dados->FieldByName(QStringLiteral("CAMINHOIMAGEM"))->AsString().trimmed();
    // Told when the attachment changes, not again for the same one (a change
    // of state on the row).
    const bool mesmo = caminho == m_ultimoCaminho;
    m_ultimoCaminho = caminho;
    if (caminho.isEmpty())
        return;
    if (QFileInfo::exists(caminho)) {
        btnAbrir->setEnabled(true);
        return;
    }
    if (mesmo)
        return;
    CaixaMensagem(QStringLiteral("Erro ao carregar: ") + caminho, QString::fromUtf8("Erro arquivo não localizado!"),
                  MB_ICONHAND, MB_OK);
}

void TfraGrupoLoteRegistroImagens::AtualizaPainel()
{
    const TDataSetState estado = ds->State();
    const bool editando = estado == dsInsert || estado == dsEdit;
    pnlEdit->setEnabled(editando);
    if (editando && Imagem->isVisible())
        Imagem->setFocus();
    ImagemChange();
}
