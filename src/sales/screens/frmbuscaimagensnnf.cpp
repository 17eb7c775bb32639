#include "frmbuscaimagensnnf.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "notasaidadao.h"
#include "sqlcomando.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace frmbuscaimagensnnf {

// Documents and pictures only: whatever else the desktop would run.
const QStringList kExtensoes = {QStringLiteral("pdf"),  QStringLiteral("txt"),  QStringLiteral("rtf"),
                                QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("odt"),
                                QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ods"),
                                QStringLiteral("csv"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                QStringLiteral("png"),  QStringLiteral("gif"),  QStringLiteral("bmp"),
                                QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("webp")};

} // namespace frmbuscaimagensnnf

std::function<bool(const QString&)> TfrmBuscaImagensNNF::AbreArquivo = [](const QString& caminho) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
};

TfrmBuscaImagensNNF::TfrmBuscaImagensNNF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBuscaImagensNNF"));
    setWindowTitle(QStringLiteral("Busca de Imagens"));
    resize(620, 360);
    auto* layout = new QVBoxLayout(this);
    m_ds = new TKxDataSource(this);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->SetDataSource(m_ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbg->Columns() = {coluna(QStringLiteral("DESCRICAO"), QString::fromUtf8("Descrição"), 200),
                      coluna(QStringLiteral("REGISTRO"), QStringLiteral("Registro"), 120),
                      coluna(QStringLiteral("CAMINHOIMAGEM"), QStringLiteral("Caminho Imagem"), 260)};
    dbg->ColumnsChanged();
    layout->addWidget(dbg, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnAbrirArquivo = new QPushButton(QStringLiteral("Abrir Arquivo"), this);
    btnAbrirArquivo->setObjectName(QStringLiteral("btnAbrirArquivo"));
    btnAbrirArquivo->setEnabled(false);
    botoes->addWidget(btnAbrirArquivo);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbrirArquivo, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnAbrirArquivoClick();
        });
    });
}

TfrmBuscaImagensNNF::~TfrmBuscaImagensNNF() = default;

void TfrmBuscaImagensNNF::Executa(const QString& produto, qint64 pedidoNota, const QString& tipo)
{
    Q_UNUSED(tipo);  // orders and notes link their registrations the same way
    TfrmBuscaImagensNNF dialogo;
    if (dialogo.Carrega(produto, pedidoNota))
        dialogo.exec();
}

bool TfrmBuscaImagensNNF::Carrega(const QString& produto, qint64 pedidoNota)
{
    m_ds->SetDataSet(nullptr);
    m_dados = TNotaSaidaDAO::SqlRegistrosLoteItem(produto, int(pedidoNota)).CriaQuery();
    m_dados->Open();
    m_ds->SetDataSet(m_dados.get());
    dbg->Rebind();
    const bool temLinhas = !m_dados->IsEmpty();
    btnAbrirArquivo->setEnabled(temLinhas);
    if (!temLinhas)
        CaixaMensagem(QString::fromUtf8("Não existem dados com esse filtro!"), QStringLiteral("Erro"), MB_ICONHAND,
                      MB_OK);
    return temLinhas;
}

bool TfrmBuscaImagensNNF::ArquivoPermitido(const QString& caminho)
{
    if (caminho.trimmed().isEmpty())
        return false;
    const QFileInfo arquivo(caminho.trimmed());
    if (!arquivo.exists() || arquivo.isSymLink() || !arquivo.isFile() || arquivo.isExecutable())
        return false;
    return frmbuscaimagensnnf::kExtensoes.contains(arquivo.suffix().toLower());
}

void TfrmBuscaImagensNNF::btnAbrirArquivoClick()
{
    if (!m_dados || m_dados->IsEmpty())
        return;
    const QString caminho = m_dados->FieldByName(QStringLiteral("CAMINHOIMAGEM"))->AsString().trimmed();
    if (!ArquivoPermitido(caminho))
        throw EKxError(QString::fromUtf8("-O arquivo não pode ser aberto: só documentos e imagens existentes são "
                                         "abertos.\r\n") +
                       caminho);
    if (AbreArquivo)
        AbreArquivo(caminho);
}
