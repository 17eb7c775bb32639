#include "frmecfimportacao.h"

#include "ecfimportacaohandle.h"

#include "environmentpesist.h"
#include "kxexception.h"
#include "kxmessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<QString(QWidget*, const QString&)> TfrmECFImportacao::SelectFolder = [](QWidget* parent,
                                                                                      const QString& inicial) {
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Pasta"), inicial);
};

TfrmECFImportacao::TfrmECFImportacao(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("frmECFImportacao"));
    setWindowTitle(QStringLiteral("Importação ECF"));
    resize(640, 460);
    Label2->hide();
    tsArquivo = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção de Arquivo"));
    auto* coluna = static_cast<QVBoxLayout*>(tsBegin->layout());
    coluna->addWidget(new QLabel(QStringLiteral("Pasta"), tsBegin));
    auto* linha = new QHBoxLayout;
    NomeArquivo = new QLineEdit(tsBegin);
    NomeArquivo->setObjectName(QStringLiteral("NomeArquivo"));
    SpeedButton1 = new QPushButton(QStringLiteral("..."), tsBegin);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    linha->addWidget(NomeArquivo, 1);
    linha->addWidget(SpeedButton1);
    coluna->addLayout(linha);
    FileListBox = new QListWidget(tsBegin);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    FileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    coluna->addWidget(FileListBox, 1);

    tsImportacao = new QWidget(Pages);
    tsImportacao->setObjectName(QStringLiteral("tsImportacao"));
    auto* colunaImp = new QVBoxLayout(tsImportacao);
    lblImportacao = new QLabel(tsImportacao);
    lblImportacao->setObjectName(QStringLiteral("lblImportacao"));
    lblImportacao->setWordWrap(true);
    colunaImp->addWidget(lblImportacao);
    colunaImp->addStretch(1);
    Pages->addTab(tsImportacao, QStringLiteral("Importação"));
    SetPaginas({tsBegin, tsImportacao});

    connect(NomeArquivo, &QLineEdit::textChanged, this, [this] { ListaArquivos(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        const QString pasta = SelectFolder(this, NomeArquivo->text().trimmed());
        if (!pasta.isEmpty())
            NomeArquivo->setText(QDir::toNativeSeparators(pasta));
    });
}

TfrmECFImportacao::~TfrmECFImportacao() = default;

void TfrmECFImportacao::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    CarregaPasta();
}

void TfrmECFImportacao::CarregaPasta()
{
    if (!NomeArquivo->text().trimmed().isEmpty())
        return;
    TEnvironmentPesist ambiente(this);
    NomeArquivo->setText(ambiente.ReadValue(QStringLiteral("NomeArquivo")).toString());
    if (NomeArquivo->text().trimmed().isEmpty())
        NomeArquivo->setText(QCoreApplication::applicationDirPath());
}

void TfrmECFImportacao::SalvaPasta()
{
    TEnvironmentPesist ambiente(this);
    ambiente.SetValue(QStringLiteral("NomeArquivo"), QStringLiteral("string"), NomeArquivo->text());
    ambiente.Save();
}

void TfrmECFImportacao::ListaArquivos()
{
    FileListBox->clear();
    FileListBox->addItems(TECFImportacaoHandle::ListaArquivos(NomeArquivo->text()));
}

bool TfrmECFImportacao::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsImportacao && NomeArquivo->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Diretório / Nome do arquivo está em branco."), 0);
        return false;
    }
    return true;
}

void TfrmECFImportacao::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado() || sheet != tsImportacao)
        return;
    QStringList arquivos;
    const QDir pasta(NomeArquivo->text().trimmed());
    for (int i = 0; i < FileListBox->count(); ++i)
        if (FileListBox->item(i)->isSelected())
            arquivos << pasta.filePath(FileListBox->item(i)->text());
    try {
        if (!arquivos.isEmpty())
            SalvaPasta();
        lblImportacao->setText(TECFImportacaoHandle::ImportaArquivos(arquivos));
    } catch (...) {
        ListaArquivos();
        KxShowError(std::current_exception());
        return;
    }
    ListaArquivos();
}
